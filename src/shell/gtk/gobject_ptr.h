#pragma once
// RAII owners for GLib and GObject values, so no path forgets an unref or a free.

#include <memory>

#include <glib-object.h>

namespace lumora::shell {

// Releases a value with the library's own function for its type (g_bytes_unref, ...).
template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* value) const {
    if (value != nullptr) Release(value);
  }
};
template <class T, auto Release>
using GlibPtr = std::unique_ptr<T, ReleaseWith<Release>>;

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to an object that someone else owns.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

using GErrorPtr = GlibPtr<GError, g_error_free>;
using GBytesPtr = GlibPtr<GBytes, g_bytes_unref>;
using GVariantPtr = GlibPtr<GVariant, g_variant_unref>;

}  // namespace lumora::shell
