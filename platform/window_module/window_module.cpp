/*
 * Loads the window display from a shared library at run time and hands out its table of functions.
 * In a build that has the module, both public functions share one attempt, whose outcome is either
 * the table or a reason in words. window_module() throws that reason, while window_module_if_any()
 * turns it into null.
 */
#include "window_module/window_module.h"

#include <dlfcn.h>

#include <variant>

#include "base/data_directory.h"
#include "base/errors.h"

namespace kitpc {

namespace {

#ifdef KIT_WINDOW_MODULE
// The module beside the kit's programs, or why not.
std::variant<const WindowModule*, std::string> open_module() {
  std::filesystem::path path;
  try {
    path = kit_programs_directory() / KIT_WINDOW_MODULE;
  } catch (const EnvironmentError& e) {
    return std::string(e.what());
  }
  // RTLD_NOW resolves the library's functions here, so that a missing one becomes a reason to
  // report instead of a failure in mid-run.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::string(dlerror());
  using Entry = const WindowModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, window_module_entry));
  const WindowModule* module = entry ? entry() : nullptr;
  // The number is compared before any function pointer of the table is used.
  if (!module || module->interface != window_module_interface) {
    dlclose(handle);
    return path.string() + " is not the window module of this kit";
  }
  // The handle stays open: closing it could unmap the functions that callers reach through the
  // table.
  return module;
}
#else
std::variant<const WindowModule*, std::string> open_module() { return std::string(); }
#endif

// Opened once: the answer stands for the life of the process.
const std::variant<const WindowModule*, std::string>& the_module() {
  // A failure is kept as well, so a later call does not try again.
  static const std::variant<const WindowModule*, std::string> module = open_module();
  return module;
}

}  // namespace

const WindowModule& window_module() {
#ifdef KIT_WINDOW_MODULE
  const auto& module = the_module();
  if (const auto* why = std::get_if<std::string>(&module))
    throw EnvironmentError("the window display is unavailable: " + *why);
  return *std::get<const WindowModule*>(module);
#else
  throw UsageError("this kit was built without the window display");
#endif
}

const WindowModule* window_module_if_any() {
  const auto& module = the_module();
  const auto* opened = std::get_if<const WindowModule*>(&module);
  return opened ? *opened : nullptr;
}

}  // namespace kitpc
