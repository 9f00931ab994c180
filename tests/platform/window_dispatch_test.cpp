// The window's handlers as both shells call them: a close inside a handler ends the window
// only once that handler, and every handler around it, has returned.
#include "platform/window_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Fixture {
  std::vector<std::string> events;
  platform::WindowDispatch dispatch{[this] { events.push_back("gone"); }};

  platform::WindowHandlers Handlers() {
    return {[this](platform::Canvas&) { events.push_back("paint"); },
            [this](unsigned command) { events.push_back("command " + std::to_string(command)); },
            [this](unsigned message, std::uintptr_t, std::intptr_t) {
              events.push_back("message " + std::to_string(message));
            }};
  }
};

TEST(WindowDispatch, AClosedWindowIsGoneAtOnceOutsideAHandler) {
  Fixture f;
  f.dispatch.Open(f.Handlers());
  f.dispatch.SendCommand(101);
  f.dispatch.Closed();
  EXPECT_TRUE(f.dispatch.closed());
  // Nothing reaches the handlers any more.
  f.dispatch.SendCommand(102);
  f.dispatch.SendWindowMessage(0x113, 1, 0);
  EXPECT_EQ(f.events, (std::vector<std::string>{"command 101", "gone"}));
}

TEST(WindowDispatch, ACloseInsideNestedHandlersWaitsForTheOutermost) {
  Fixture f;
  f.dispatch.Open({nullptr,
                   [&f](unsigned command) {
                     f.events.push_back("command " + std::to_string(command));
                     // A modal box's own loop runs a timer's handler; the window closes in it.
                     f.dispatch.SendWindowMessage(0x113, 1, 0);
                     f.events.push_back("command returns");
                   },
                   [&f](unsigned message, std::uintptr_t, std::intptr_t) {
                     f.events.push_back("message " + std::to_string(message));
                     f.dispatch.Closed();
                     f.events.push_back("message returns");
                   }});
  f.dispatch.SendCommand(101);
  EXPECT_EQ(f.events,
            (std::vector<std::string>{"command 101", "message 275", "message returns", "command returns", "gone"}));
}

TEST(WindowDispatch, ANewWindowTakesItsHandlersAfresh) {
  Fixture f;
  f.dispatch.Open(f.Handlers());
  f.dispatch.Closed();
  f.dispatch.Open(f.Handlers());
  EXPECT_FALSE(f.dispatch.closed());
  platform::Bitmap screen(1, 1);
  platform::BitmapCanvas canvas(screen);
  f.dispatch.Paint(canvas);
  f.dispatch.Dispatch([&f] { f.events.push_back("task"); });
  EXPECT_EQ(f.events, (std::vector<std::string>{"gone", "paint", "task"}));
}

}  // namespace
