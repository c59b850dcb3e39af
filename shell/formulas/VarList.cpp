/*
 * Turns variables into clipboard text and back, checks an edited variable and maps the type flags.
 * ValidateVarEdit returns the first refusal it meets, including those of VarTooLongText, and
 * VarEditMessageIsName then tells from the wording which edit is concerned. Changing a message's
 * wording can therefore move the focus.
 */
#include "shell/formulas/VarList.h"

#include <cstdio>

#include "platform/text/Gbk.h"

namespace {
const char* const kBadName =
    "变量名必须是以“#”开始且由“数字、字母”构\r\r成的非空字符串！“#”必须在第一位。";
}

std::string MakeVarClipboardText(const std::vector<CVyVarItem>& items) {
  std::string text;
  for (const auto& v : items) text += v.m_strVar + "\n" + v.m_strExp + "\n" + vy::Format("%d", v.m_nType) + "\n" + v.m_strNote + "\n";
  return text;
}

std::vector<CVyVarItem> ParseVarClipboardText(const std::string& text) {
  std::vector<CVyVarItem> items;
  // Read by position: a large text from another program takes time in
  // proportion to its size.
  size_t pos = 0;
  // At the end of the text this gives an empty line and leaves pos at text.size(), so an item cut
  // short gets empty fields.
  auto line = [&text, &pos]() {
    const size_t lf = text.find('\n', pos);
    std::string l = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    pos = lf == std::string::npos ? text.size() : lf + 1;
    return l;
  };
  while (text.size() - pos >= 2 && text.find('\n', pos) != std::string::npos) {
    CVyVarItem v;
    v.m_strVar = line();
    v.m_strExp = line();
    int type = 0;
    // Without digits the type stays 0, which VarTypeText shows as "自动".
    std::sscanf(line().c_str(), "%d", &type);
    v.m_nType = type;
    v.m_strNote = line();
    items.push_back(std::move(v));
  }
  return items;
}

std::string VarTooLongText(const CVyVarItem& item) {
  // Sizes are in bytes and include the "#", so a name has at most nine bytes after it.
  if (item.m_strVar.size() > CVyVarItem::kMaxName)
    return vy::Format("变量名不能长于%d个字节！", static_cast<int>(CVyVarItem::kMaxName));
  if (item.m_strExp.size() > CVyVarItem::kMaxExpression)
    return vy::Format("变量值不能长于%d个字节！", static_cast<int>(CVyVarItem::kMaxExpression));
  if (item.m_strNote.size() > CVyVarItem::kMaxNote)
    return vy::Format("说明不能长于%d个字节！", static_cast<int>(CVyVarItem::kMaxNote));
  return std::string();
}

std::string ValidateVarEdit(const CVyVarItem& item, const std::string& oldName, const CVyVarTable& table) {
  const std::string& name = item.m_strVar;
  if (name.size() < 2 || name[0] != '#' || name.find('#', 1) != std::string::npos) return kBadName;
  // The stored columns are this wide: a longer variable would be lost when
  // the table is saved, so it is refused here.
  std::string tooLong = VarTooLongText(item);
  // Tested before the unchanged name is accepted, so that a kept name does not let a too long
  // expression through.
  if (!tooLong.empty()) return tooLong;
  // The table still holds the variable being edited, so the lookup below would report its own name
  // as used.
  if (!oldName.empty() && name == oldName) return std::string();
  if (table.Find(name, nullptr)) return vy::Format("变量名“%s”已被使用！", name.c_str());
  return std::string();
}

bool VarEditMessageIsName(const std::string& message) {
  return message.find("变量名") != std::string::npos;
}

int VarTypeFromFlags(bool isString, bool isNumber) {
  // "字符" wins when both flags are set.
  if (isString) return CVyVarItem::kString;
  if (isNumber) return CVyVarItem::kNumber;
  return CVyVarItem::kAuto;
}

void VarFlagsFromText(const std::string& typeText, bool* isString, bool* isNumber, bool* isAuto) {
  *isString = typeText == "字符";
  *isNumber = typeText == "数值";
  *isAuto = !*isString && !*isNumber;
}
