// Leaks on purpose from the program's own code (directly, through GLib and GObject, and through
// the JavaScript engine's JSON conversions that the fallback channel uses), or overflows a signed
// integer, as its argument says. Under the sanitizer settings of the test suites each must be
// reported, and the overflow must end the run.
#include <glib-object.h>
#include <jsc/jsc.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Opaque to the optimiser, so the leaked pointer cannot be proven unused and dropped.
void* volatile lastLeak = nullptr;

void keep(void* pointer) {
  lastLeak = pointer;
  lastLeak = nullptr;
}

// The text of a value that went to JSON and back, as the channel reads a message; the engine's
// own objects are released, the text is the caller's.
char* throughJson() {
  JSCContext* context = jsc_context_new();
  JSCValue* value =
      jsc_context_evaluate(context, "({cmd: 'window|minimize', args: [1, null]})", -1);
  char* json = jsc_value_to_json(value, 0);
  JSCValue* back = jsc_value_new_from_json(context, json);
  g_object_unref(back);
  g_object_unref(value);
  g_object_unref(context);
  return json;
}

int overflowed(int value) {
  return value + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* kind = argv[1];
  if (std::strcmp(kind, "new") == 0) {
    keep(new int[8]);
  } else if (std::strcmp(kind, "g_strdup") == 0) {
    keep(g_strdup("through GLib"));
  } else if (std::strcmp(kind, "g_object") == 0) {
    keep(g_object_new(G_TYPE_OBJECT, nullptr));
  } else if (std::strcmp(kind, "jsc_value_to_json") == 0) {
    // On a thread of its own, which ends before the check: stale copies of the address on a
    // stack the checker scans (the engine's frames leave some) would make the leak look reachable.
    std::thread([] { keep(throughJson()); }).join();
  } else if (std::strcmp(kind, "jsc_released") == 0) {
    g_free(throughJson());
  } else if (std::strcmp(kind, "signed_overflow") == 0) {
    std::printf("%d\n", overflowed(argc == 2 ? INT_MAX : 0));
    std::printf("went on after undefined behaviour\n");
  } else {
    return 2;
  }
  return 0;
}
