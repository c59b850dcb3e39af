// Message boxes as real windows.
#pragma once
#include "platform/ui/Message.h"

class wxWindow;

namespace vy::ui {

class WxMessages : public MessageSink {
 public:
  Answer Show(const Message& m) override;
  // Hook run before a box is shown (the busy window hides itself here).
  static void SetBeforeShow(std::function<void()> f);
};

}  // namespace vy::ui
