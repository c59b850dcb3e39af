// The one way to show a message box or ask a question. The program installs
// the window implementation; tests install ScriptedMessages.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vy::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Warning, Stop };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
  std::string text;     // GBK
  std::string caption;  // GBK; empty: the program's title
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  // GBK; what a clerk need not read (a statement, the engine's reason): not
  // in the box but written to the program's log.
  std::string details;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual Answer Show(const Message& m) = 0;
};

// Installs the sink that every message goes to (not owned); returns the
// previous one. With no sink installed a message is written to stderr and
// answered with the safest button (Ok, Cancel or No).
MessageSink* Install(MessageSink* sink);
MessageSink* Installed();

// The caption used when a message gives none.
void SetDefaultCaption(const std::string& gbkCaption);
const std::string& DefaultCaption();

Answer Show(const Message& m);
Answer MessageBox(const std::string& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                  const std::string& caption = std::string());

// Shorthands for the common kinds.
inline void Info(const std::string& text) { MessageBox(text, Buttons::Ok, Icon::Information); }
inline void Warn(const std::string& text) { MessageBox(text, Buttons::Ok, Icon::Warning); }
inline void Stop(const std::string& text) { MessageBox(text, Buttons::Ok, Icon::Stop); }
inline bool AskYesNo(const std::string& text) {
  return MessageBox(text, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

// The safest answer of a button set (what Escape gives).
Answer SafeAnswer(Buttons b);

// Records every message and answers from a queue. A message shown with no
// answer queued calls the failure handler (tests make it a test failure)
// and is answered with the safest button; it never waits.
class ScriptedMessages : public MessageSink {
 public:
  using FailureHandler = std::function<void(const std::string& why)>;

  Answer Show(const Message& m) override;

  void Push(Answer a) { answers_.push_back(a); }
  void Push(std::initializer_list<Answer> as) { answers_.insert(answers_.end(), as); }
  size_t Pending() const { return answers_.size(); }
  const std::vector<Message>& Shown() const { return shown_; }
  // Texts of the messages shown so far.
  std::vector<std::string> Texts() const;
  void Clear() {
    answers_.clear();
    shown_.clear();
  }
  void SetFailureHandler(FailureHandler h) { onFailure_ = std::move(h); }

 private:
  std::deque<Answer> answers_;
  std::vector<Message> shown_;
  FailureHandler onFailure_;
};

}  // namespace vy::ui
