/*
 * Sends a message either to the screen, hiding the busy window around it, or into the innermost
 * active holder; scopes nest by saving and restoring the shared globals.
 */
#include "business/billing/BillingUi.h"

namespace vy::billing {

namespace {
std::function<void(bool)> g_busy;
HeldMessages* g_held = nullptr;

vy::ui::Answer ShowNow(const vy::ui::Message& m) {
  if (g_busy) g_busy(false);
  const vy::ui::Answer a = vy::ui::Show(m);
  if (g_busy) g_busy(true);
  return a;
}
}  // namespace

vy::ui::Answer Show(const std::string& text, vy::ui::Buttons buttons, vy::ui::Icon icon) {
  vy::ui::Message m;
  m.text = text;
  m.buttons = buttons;
  m.icon = icon;
  // Ok has one possible answer, so it can be returned before the box is seen.
  if (g_held && buttons == vy::ui::Buttons::Ok) {
    g_held->held_.push_back(m);
    return vy::ui::Answer::Ok;
  }
  return ShowNow(m);
}

BusyScope::BusyScope(const std::function<void(bool)>& onBusy) : previous_(g_busy) {
  g_busy = onBusy;
  if (g_busy) g_busy(true);
}

BusyScope::~BusyScope() {
  if (g_busy) g_busy(false);
  g_busy = previous_;
}

HeldMessages::HeldMessages() : previous_(g_held) { g_held = this; }

HeldMessages::~HeldMessages() { Flush(); }

void HeldMessages::Discard() {
  // Emptied first, so Flush only unhooks the holder.
  held_.clear();
  Flush();
}

void HeldMessages::Flush() {
  if (!active_) return;
  active_ = false;
  // Restored before the loop, so an inner holder's messages pass to the outer one.
  g_held = previous_;
  for (const auto& m : held_) {
    if (g_held)
      g_held->held_.push_back(m);
    else
      ShowNow(m);
  }
  held_.clear();
}

}  // namespace vy::billing
