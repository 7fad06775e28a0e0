#pragma once
// Real input for the probe: pointer and keyboard events sent through the X server's XTEST
// extension, so the page receives them exactly as it would from the author's mouse and
// keyboard. Coordinates are CSS pixels of the web view's viewport.

#include <string>

#include <gtk/gtk.h>

namespace lumora::probe {

// Runs one action of a driving script on the window's web view; answers an empty text, or
// what went wrong. Actions (JSON objects, "type" says which):
//   {"type":"click","x":..,"y":..}                 press and release the left button there
//   {"type":"drag","x":..,"y":..,"toX":..,"toY":..} press, move in steps, release
//   {"type":"move","x":..,"y":..}                  move the pointer there
//   {"type":"key","keys":"ctrl+shift+z"}           one key with its modifiers (X key names)
//   {"type":"text","text":"..."}                   types printable ASCII text
//   {"type":"size","width":..,"height":..}         resizes the window's content area
//   {"type":"close"}                               the window manager's close request: a
//                                                  WM_DELETE_WINDOW message to the window
//   {"type":"kill-web-process"}                    SIGKILL to this process's web content
//                                                  process(es), as `kill -9` would; one that
//                                                  is being started again is waited for
std::string perform(GtkWidget* web_view, const std::string& action_json);

}  // namespace lumora::probe
