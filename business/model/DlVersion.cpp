/*
 * Drives the versions of six dated tables from one class table that supplies titles and copy
 * statements. The list rules and the month check only answer questions, while starting, moving and
 * deleting ask the user first and then work through CDirSheetRec. Starting a version does the
 * most: it finds the latest version, adds the new sheet row, splits the customers for class 0 and
 * copies the old rows, and nothing counts until the final commit.
 */
#include "business/model/DlVersion.h"

#include <cstdlib>
#include <memory>

#include "business/model/DirSheet.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "shell/VyApp.h"

// The class number is used directly as the array index, so the entries must stay in cl order and
// the bound must grow with them.
const DlVersionClass* FindDlVersionClass(int cl) {
  static const DlVersionClass kClasses[] = {
      {0, "供电网络表", "Elnet", "Insert Into Elnet(T,KNO,NA,ADR,SPE,RONL,SCC,T0)",
       "Select '%s',KNO,NA,ADR,SPE,RONL,SCC,T0 From Elnet Where T='%s'"},
      {1, "功率因数调整电费比率表", "LLiPercent", "Insert Into LLiPercent(T,Dci,LLi,Perc)",
       "Select '%s',Dci,LLi,Perc From LLiPercent Where T='%s'"},
      {2, "电价表", "ElPrice", "Insert Into ElPrice(T,KNO,CL,PRI)", "Select '%s',KNO,CL,PRI From ElPrice Where T='%s'"},
      {3, "变耗表(按容量)", "Bh1", "Insert Into Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1)",
       "Select '%s',RN,RL,FeDl0,FeDl1,CuDl0,CuDl1 From Bh1 Where T='%s'"},
      {4, "变耗表(按用电量)", "Bh2", "Insert Into Bh2(T,RL,CuDl0,CuDl1)",
       "Select '%s',RL,CuDl0,CuDl1 From Bh2 Where T='%s'"},
      {5, "电能表表损表", "DnbDl", "Insert Into DnbDl(T,KNO,Dl)", "Select '%s',KNO,Dl From DnbDl Where T='%s'"},
  };
  return cl >= 0 && cl < 6 ? &kClasses[cl] : nullptr;
}

std::string DlVersionCaption(int cl) {
  const DlVersionClass* c = FindDlVersionClass(cl);
  return c ? std::string(c->title) + "目录" : std::string();
}

bool DlVersionHasRight(int cl) {
  if (cl == 0) return HasPermission("0051");
  return cl > 0 && cl < 6 && HasModulePermission(10, vy::Format("%02d", cl));
}

// The column lists of both parts must match in order, with T first. Class 5 from 202312 to 202401
// gives "Insert Into DnbDl(T,KNO,Dl) Select '202401',KNO,Dl From DnbDl Where T='202312'".
std::string DlVersionCopySql(int cl, const std::string& month, const std::string& source) {
  const DlVersionClass* c = FindDlVersionClass(cl);
  if (!c) return std::string();
  return std::string(c->insert) + " " + vy::Format(c->select, SqlQuote(month).c_str(), SqlQuote(source).c_str());
}

bool DlVersionListAllows(int cl, int command, const DlVersionListState& s, bool hasRight) {
  // Only the last version may be changed, and only by the operator who made it; opening needs
  // neither this nor the right.
  const bool latestOwn = hasRight && s.selected == 1 && s.lastSelected && s.selectedOpno == DlOperatorNo();
  switch (command) {
    case ID_ITEM_ADD: return hasRight && (cl != 0 || GetSplitAllAtMonthHook() != nullptr);
    case ID_ITEM_OPEN: return s.selected > 0;
    case ID_ITEM_MODIFY: return latestOwn;
    // Requiring two rows keeps the list from deleting a class's only version.
    case ID_ITEM_DELETE: return latestOwn && s.rows >= 2;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE: return false;
    default: return true;
  }
}

bool CheckDlVersionMonth(const std::string& month) {
  bool digits = month.size() == 6;
  for (char c : month) digits = digits && c >= '0' && c <= '9';
  // The digit test runs first, so CheckDate and atoi see six digits only. For "202401" the date
  // tested is 20240101 and the year compared is 2024.
  if (digits && CheckDate(month + "01") == 0 && std::atoi(month.substr(0, 4).c_str()) == DlSessionYear()) return true;
  ShowDlError("时间不合适！");
  return false;
}

bool StartDlVersion(int cl, const std::string& month, const std::string& opno) {
  CVyDatabase* db = DlSessionDb();
  if (!db || !FindDlVersionClass(cl)) return false;
  const SplitAllAtMonthHook& split = GetSplitAllAtMonthHook();
  // No network sheet starts without its split of the customers.
  if (cl == 0 && !split) return false;
  CDirSheetRec source;
  // Read before the new sheet row is added, because afterwards the new month could itself be the
  // latest and would be copied from itself.
  if (!source.LoadLatest(cl)) source.T.clear();
  if (!vy::ui::AskYesNo("真的要启用一个新对象吗?")) return false;

  // The sheet's row, the split and the copy are kept together: a sheet
  // without its rows would price a month with an empty table.
  CDlTrans t(db);
  if (!t.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  CDirSheetRec sheet;
  sheet.T = month;
  sheet.OPNO = opno;
  // This and the later early returns leave without Commit, so the sheet row does not stay without
  // its copied rows.
  if (!sheet.Add(cl)) return false;
  std::shared_ptr<void> busy = ShowDlBusy();
  if (cl == 0 && !split(db, month)) {
    // Ends the busy state before the message waits for the user.
    busy.reset();
    ShowDlWriteFailed();
    return false;
  }
  // The first version of a class starts empty.
  if (!source.T.empty() && !ExecSqlOn(db, DlVersionCopySql(cl, month, source.T))) return false;
  if (!t.Commit()) {
    busy.reset();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

bool MoveDlVersion(int cl, const std::string& old, const std::string& month, const std::string& opno) {
  if (month == old) return false;
  if (!vy::ui::AskYesNo("真的要修改吗?")) return false;
  CDirSheetRec sheet;
  sheet.T = month;
  sheet.OPNO = opno;
  return sheet.Modify(cl, old);
}

bool DeleteDlVersion(int cl, const std::string& month) {
  if (!vy::ui::AskYesNo("真的要删除此对象吗?")) return false;
  return CDirSheetRec::Delete(cl, month);
}

std::string DlVersionOnClose(int cl, const std::string& preset) {
  CDirSheetRec r;
  // The latest version is looked up only after the preset one fails to load.
  if (r.Load(cl, preset)) return std::string();
  if (!r.LoadLatest(cl)) return std::string();
  return r.T;
}
