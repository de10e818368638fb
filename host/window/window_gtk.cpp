/*
 * Shows the interface in a GTK toplevel window holding a WebKit view that loads the configured
 * URL, then runs the GTK main loop until the window is destroyed. The window's size comes from
 * fit_to_work_area on the primary monitor's work area, leaving 40 pixels for the frame. With a
 * probe, the first finished load starts a one-shot timer, the script runs in the page, and its
 * text and the window's placement go to the callbacks. The window is then destroyed, and its
 * destroy signal quits the loop so run returns.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "host/window/window.h"

namespace domelia::window {

bool available() { return true; }

// Checks only that the X11 or Wayland variable is set and non-empty; no connection is tried.
bool display_present() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

namespace {
struct ProbeState {
  const WindowProbe* probe;
  GtkWidget* window;
  WebKitWebView* view;
  bool started = false;
};

// The work area of the monitor the window opens on (the primary one, else the first).
GdkRectangle work_area() {
  // Stays all zero without a display or monitor: fit_to_work_area then keeps the configured size
  // and run skips the move.
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return area;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// Room kept for the title bar and borders the window manager draws around the window.
constexpr int kFrame = 40;

// The text is the stringified value, or "erreur: " plus the message, or empty when neither came
// back.
void on_script_done(GObject* object, GAsyncResult* result, gpointer data) {
  auto* state = static_cast<ProbeState*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
  std::string text;
  if (value) {
    char* s = jsc_value_to_string(value);
    text = s ? s : "";
    g_free(s);
    g_object_unref(value);
  } else if (error) {
    text = std::string("erreur: ") + error->message;
    g_error_free(error);
  }
  if (state->probe->on_result) state->probe->on_result(text);
  if (state->probe->on_placement) {
    const GdkRectangle area = work_area();
    window::Placement p;
    gtk_window_get_position(GTK_WINDOW(state->window), &p.x, &p.y);
    gtk_window_get_size(GTK_WINDOW(state->window), &p.width, &p.height);
    p.area_x = area.x;
    p.area_y = area.y;
    p.area_width = area.width;
    p.area_height = area.height;
    state->probe->on_placement(p);
  }
  // Destroying the window fires destroy, whose gtk_main_quit ends the loop in run.
  gtk_widget_destroy(state->window);
}

gboolean run_probe(gpointer data) {
  auto* state = static_cast<ProbeState*>(data);
  webkit_web_view_evaluate_javascript(state->view, state->probe->script.c_str(), -1, nullptr, nullptr, nullptr,
                                      on_script_done, state);
  // The timeout fires once.
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<ProbeState*>(data);
  // Later load events, such as a reload, find started set, so the script runs only once per
  // window.
  if (event != WEBKIT_LOAD_FINISHED || state->started) return;
  state->started = true;
  g_timeout_add(static_cast<guint>(state->probe->delay_ms), run_probe, state);
}
}  // namespace

Status run(const WindowConfig& config, const WindowProbe* probe) {
  // No command-line arguments are passed; this fails when no display can be opened.
  int argc = 0;
  char** argv = nullptr;
  if (!gtk_init_check(&argc, &argv)) return Status::failure("impossible d'ouvrir l'affichage");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, config.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  // Never taller or wider than the screen: a 1366 x 768 laptop would otherwise hide the bottom of
  // every form under its panel.
  const GdkRectangle area = work_area();
  // For a 1366 x 728 area: the width stays 1200 and the height is 728 - 40 = 688. Then x = (1366 -
  // 1200) / 2 = 83 and y = (728 - 40 - 688) / 2 = 0.
  const Placement place = fit_to_work_area(config, area.x, area.y, area.width, area.height, kFrame);
  gtk_window_set_default_size(GTK_WINDOW(window), place.width, place.height);
  // A zero-width area means no monitor was found, so the window manager places the window.
  if (area.width > 0) gtk_window_move(GTK_WINDOW(window), place.x, place.y);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);

  // The records live in the core; the web engine keeps only the interface's own storage.
  WebKitWebContext* context = nullptr;
  if (config.data_directory.empty()) {
    // Nothing of the page's storage is written to disk.
    context = webkit_web_context_new_ephemeral();
  } else {
    std::string base = config.data_directory + "/webkit";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", base.c_str(), "base-cache-directory", (base + "/cache").c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(manager);
    // The context keeps its own reference to the manager.
    g_object_unref(manager);
  }
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  // Lives on this stack: the callbacks that use it run only inside gtk_main below.
  ProbeState state{probe, window, view};
  if (probe) g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  webkit_web_view_load_uri(view, config.url.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  // The view went with the window; only the context reference is left to drop.
  g_object_unref(context);
  return Status::success();
}

void open_in_browser(const std::string&) {}

}  // namespace domelia::window
