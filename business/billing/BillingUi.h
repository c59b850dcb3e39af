// How the charge engine shows its messages: the busy window of a run is
// hidden around each box, and while a book's write transaction is open the
// messages wait until it has ended, so no box holds the year file locked.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Message.h"

namespace vy::billing {

vy::ui::Answer Show(const std::string& text, vy::ui::Buttons buttons, vy::ui::Icon icon);
inline void Info(const std::string& text) { Show(text, vy::ui::Buttons::Ok, vy::ui::Icon::Information); }
inline void Error(const std::string& text) { Show(text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop); }
inline bool Ask(const std::string& text) {
  return Show(text, vy::ui::Buttons::YesNo, vy::ui::Icon::Question) == vy::ui::Answer::Yes;
}

// The busy window of a run, shown while this lives.
class BusyScope {
 public:
  explicit BusyScope(const std::function<void(bool)>& onBusy);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::function<void(bool)> previous_;
};

// Holds the information and error messages back while it lives (a
// question cannot wait and is never asked then); Flush shows them.
class HeldMessages {
 public:
  HeldMessages();
  ~HeldMessages();
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;
  // Ends holding and shows what was held.
  void Flush();
  // Ends holding and forgets what was held (a run given up and done again).
  void Discard();

 private:
  std::vector<vy::ui::Message> held_;
  HeldMessages* previous_;
  bool active_ = true;
  friend vy::ui::Answer Show(const std::string&, vy::ui::Buttons, vy::ui::Icon);
};

}  // namespace vy::billing
