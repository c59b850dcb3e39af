/*
 * Routes each message to the installed sink, or to stderr with the safest answer when there is
 * none. MessageBox only fills a Message and hands it to Show. ScriptedMessages is a sink that
 * records messages and replies from its queue, checking each reply against the buttons offered.
 */
#include "platform/ui/Message.h"

#include <cstdio>

#include "platform/text/Gbk.h"

namespace vy::ui {
namespace {
MessageSink* g_sink = nullptr;
// Built on first use, so the caption can be set even while other static objects are still being
// constructed.
std::string& Caption() {
  static std::string c;
  return c;
}
}  // namespace

MessageSink* Install(MessageSink* sink) {
  MessageSink* old = g_sink;
  g_sink = sink;
  return old;
}

MessageSink* Installed() { return g_sink; }

void SetDefaultCaption(const std::string& gbkCaption) { Caption() = gbkCaption; }
const std::string& DefaultCaption() { return Caption(); }

Answer SafeAnswer(Buttons b) {
  switch (b) {
    case Buttons::Ok: return Answer::Ok;
    // This set has no Cancel button, so No is the answer that commits to nothing.
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
  }
  return Answer::Cancel;
}

Answer Show(const Message& m) {
  // Details are logged together with their text even when a sink shows the box, because the box
  // leaves them out.
  if (!m.details.empty()) std::fprintf(stderr, "%s\n%s\n", GbkToUtf8(m.text).c_str(), GbkToUtf8(m.details).c_str());
  if (g_sink) return g_sink->Show(m);
  std::fprintf(stderr, "%s\n", GbkToUtf8(m.text).c_str());
  return SafeAnswer(m.buttons);
}

Answer MessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
  Message m;
  m.text = text;
  m.caption = caption;
  m.buttons = buttons;
  m.icon = icon;
  return Show(m);
}

namespace {
bool Allowed(Buttons b, Answer a) {
  switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
  }
  return false;
}
}  // namespace

Answer ScriptedMessages::Show(const Message& m) {
  // Recorded before the queue is looked at, so a message that fails below still appears in Shown
  // and Texts.
  shown_.push_back(m);
  std::string utf8 = GbkToUtf8(m.text);
  if (answers_.empty()) {
    std::string why = "message shown with no answer queued: \"" + utf8 + "\"";
    if (onFailure_)
      onFailure_(why);
    else
      std::fprintf(stderr, "%s\n", why.c_str());
    return SafeAnswer(m.buttons);
  }
  Answer a = answers_.front();
  // The answer is used up even if it does not fit; the next message gets the one after it.
  answers_.pop_front();
  if (!Allowed(m.buttons, a)) {
    std::string why = "queued answer does not fit the buttons of: \"" + utf8 + "\"";
    if (onFailure_)
      onFailure_(why);
    else
      std::fprintf(stderr, "%s\n", why.c_str());
    return SafeAnswer(m.buttons);
  }
  return a;
}

std::vector<std::string> ScriptedMessages::Texts() const {
  std::vector<std::string> t;
  for (const Message& m : shown_) t.push_back(m.text);
  return t;
}

}  // namespace vy::ui
