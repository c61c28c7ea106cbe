#pragma once
// Owners for GLib-family objects: each frees its object the way its type
// wants, so no path through the code frees one by hand.
//
//   GOwned<GUri> uri(g_uri_parse(...));        // g_uri_unref at scope end
//   GOwned<GError> error;
//   g_file_get_contents(..., out(error));      // the owner takes what the call sets
//   GOwned<JSCContext> kept = take_ref(borrowed);
//
// GObject types are released with g_object_unref; other types name their own
// release below, or next to the code that uses them (WebKit, libsecret).
#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace quillet {

template <typename T>
struct GLibFree {
  void operator()(T* p) const { g_object_unref(p); }
};
template <>
struct GLibFree<char> {
  void operator()(char* p) const { g_free(p); }
};
template <>
struct GLibFree<GError> {
  void operator()(GError* p) const { g_error_free(p); }
};
template <>
struct GLibFree<GBytes> {
  void operator()(GBytes* p) const { g_bytes_unref(p); }
};
template <>
struct GLibFree<GUri> {
  void operator()(GUri* p) const { g_uri_unref(p); }
};
template <>
struct GLibFree<GSource> {
  void operator()(GSource* p) const { g_source_unref(p); }
};
// The list only: its elements are owned one by one by whoever takes them.
template <>
struct GLibFree<GSList> {
  void operator()(GSList* p) const { g_slist_free(p); }
};

template <typename T>
using GOwned = std::unique_ptr<T, GLibFree<T>>;

// A new reference to a GObject that is only borrowed here.
template <typename T>
GOwned<T> take_ref(T* object) {
  return GOwned<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// An out-parameter (T**) whose result the owner takes when the call returns.
template <typename T>
class OutParam {
 public:
  explicit OutParam(GOwned<T>& owner) : owner_(owner) {}
  ~OutParam() { owner_.reset(value_); }
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  operator T**() { return &value_; }

 private:
  GOwned<T>& owner_;
  T* value_ = nullptr;
};

template <typename T>
OutParam<T> out(GOwned<T>& owner) {
  return OutParam<T>(owner);
}

// GBytes that take over a container's storage (a string, a byte vector)
// without copying it; the container goes when the bytes do.
template <typename Container>
GOwned<GBytes> bytes_owning(Container&& data) {
  auto* held = new Container(std::move(data));
  return GOwned<GBytes>(g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer p) { delete static_cast<Container*>(p); }, held));
}

}  // namespace quillet
