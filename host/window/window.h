#pragma once
// The one application window. Linux: GTK 3 + WebKitGTK 4.1 (window_gtk.cpp); Windows: the installed
// Edge as an application window (window_edge.cpp); neither: browser mode only (window_none.cpp).
#include <algorithm>
#include <functional>
#include <string>

#include "core/result/result.h"

namespace domelia::window {

struct WindowConfig {
  std::string label = "main";
  std::string title;  // the application name, from its identity
  std::string url;  // the loopback address with the launch token in its fragment
  int width = 1200;
  int height = 800;
  int min_width = 360;
  int min_height = 560;
  std::string data_directory;  // where the web engine keeps its storage; empty: nothing kept
};

// Where a window stands on the screen, and the monitor's work area (the screen without its panels).
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  int area_x = 0, area_y = 0, area_width = 0, area_height = 0;
};

// The window's size on a monitor whose work area is `area_width` x `area_height`: the configured size
// when it fits (a large screen keeps 1200 x 800), else the work area less `frame` (the title bar the
// window manager adds), never below the minimum. A 1366 x 768 laptop gets a window it can show whole.
inline Placement fit_to_work_area(const WindowConfig& config, int area_x, int area_y, int area_width, int area_height,
                                  int frame = 0) {
  Placement p;
  p.area_x = area_x;
  p.area_y = area_y;
  p.area_width = area_width;
  p.area_height = area_height;
  if (area_width <= 0 || area_height <= 0) {
    p.width = config.width;
    p.height = config.height;
    return p;
  }
  p.width = std::max(config.min_width, std::min(config.width, area_width));
  p.height = std::max(config.min_height, std::min(config.height, area_height - frame));
  p.x = area_x + std::max(0, (area_width - p.width) / 2);
  p.y = area_y + std::max(0, (area_height - frame - p.height) / 2);
  return p;
}

// Looks into the loaded page once: after the page has loaded and `delay_ms` more, runs `script`
// in it, hands the result text to `on_result` and closes the window (automated checks only).
struct WindowProbe {
  std::string script;
  int delay_ms = 500;
  std::function<void(const std::string&)> on_result;
  // Where the window stood when the script ran (the backend fills what it knows).
  std::function<void(const Placement&)> on_placement;
};

// True when this build has a window implementation.
bool available();
// True when a display can be opened.
bool display_present();
// Shows the window and runs until it is closed; a failure when the shell cannot start.
Status run(const WindowConfig& config, const WindowProbe* probe = nullptr);

// Browser mode that was not asked for (no window here): hands the page to the default browser where
// this platform's desktop has one (Windows); elsewhere the printed line is the way in.
void open_in_browser(const std::string& url);

}  // namespace domelia::window
