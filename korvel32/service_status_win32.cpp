/*
 * Reports the state of a Windows service, either as the bare number or as a translated text with
 * that number as the result. Both ways ask QueryServiceState, and the state starts at 0, the
 * "unknown" entry of the text table.
 */
#include "foundation/services.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

namespace {

// Resource-language texts, translated under the library's own module name.
const char* const kStateTexts[] = {
    "Unbekannt",        "Angehalten",   "Wird gestartet", "Wird angehalten",
    "Gestartet",        "Wird fortgesetzt", "Wird pausiert", "Pausiert",
};

}  // namespace

extern "C" {

int32_t Korvel_GetServiceStatus(const char* serviceName) {
    int32_t state = 0;
    if (QueryServiceState(serviceName, &state) != 0) return 0;
    return state;
}

int32_t Korvel_GetServiceStatusText(const char* serviceName, char* out, int capacity, int) {
    if (out == nullptr || capacity < 1) return 0;
    out[0] = '\0';
    if (IsBlank(serviceName)) return 0;
    int32_t state = 0;
    const uint32_t error = QueryServiceState(serviceName, &state);
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
        CopyBounded(out, "Nicht installiert", capacity);
    } else if (error != 0) {
        CopyBounded(out, "Unbekannt (Fehler %1)", capacity);
    } else {
        // The state is the index into the table: 4 gives "Gestartet", while a number outside 1 to
        // 7 falls back to entry 0.
        CopyBounded(out, kStateTexts[state >= 1 && state <= 7 ? state : 0], capacity);
    }
    // Translating before the error number is put in lets one table entry with "%1" serve for
    // different codes.
    Quvo_TranslateString("KORVEL", 0, out, capacity);
    if (error != 0 && error != ERROR_SERVICE_DOES_NOT_EXIST) {
        char code[20];
        IntToString(static_cast<int32_t>(error), code, sizeof code);
        ReplaceAll(out, capacity, "%1", code, 0);
    }
    return state;
}

}  // extern "C"
