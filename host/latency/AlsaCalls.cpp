/*
 * Loads alsa-lib at run time and fills a table of pointers to its functions, so a machine without
 * the library shows up as an exception from Get. The first call to Get does the loading; each
 * later call returns the same table or throws the same stored reason. Error turns a return code
 * into text through that table.
 */
#include "host/latency/AlsaCalls.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace {

// The soname of the version the host is built against.
constexpr const char* alsaLibraryName = "libasound.so.2";

// The cast takes its type from the field, so the field's declaration must match the library
// function's signature. Only the first missing name is kept for the message.
template <typename Function>
void Find(void* library, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function && missing.empty()) missing = name;
}

void FindAll(void* library, AlsaCalls& calls, std::string& missing) {
    // A field of the table is filled only by its line here, so a new call needs one. A single name
    // that is not found makes Get fail as a whole.
    Find(library, "snd_pcm_open", calls.open, missing);
    Find(library, "snd_pcm_close", calls.close, missing);
    Find(library, "snd_strerror", calls.strerror, missing);
    Find(library, "snd_pcm_hw_params_malloc", calls.hwParamsMalloc, missing);
    Find(library, "snd_pcm_hw_params_free", calls.hwParamsFree, missing);
    Find(library, "snd_pcm_hw_params_any", calls.hwParamsAny, missing);
    Find(library, "snd_pcm_hw_params_set_access", calls.setAccess, missing);
    Find(library, "snd_pcm_hw_params_set_format", calls.setFormat, missing);
    Find(library, "snd_pcm_hw_params_set_channels_near", calls.setChannelsNear, missing);
    Find(library, "snd_pcm_hw_params_set_rate", calls.setRate, missing);
    Find(library, "snd_pcm_hw_params_set_rate_near", calls.setRateNear, missing);
    Find(library, "snd_pcm_hw_params_set_rate_resample", calls.setRateResample, missing);
    Find(library, "snd_pcm_hw_params_set_period_size_near", calls.setPeriodSizeNear, missing);
    Find(library, "snd_pcm_hw_params_set_buffer_size_near", calls.setBufferSizeNear, missing);
    Find(library, "snd_pcm_hw_params_get_buffer_size", calls.getBufferSize, missing);
    Find(library, "snd_pcm_hw_params", calls.hwParams, missing);
    Find(library, "snd_pcm_start", calls.start, missing);
    Find(library, "snd_pcm_drop", calls.drop, missing);
    Find(library, "snd_pcm_wait", calls.wait, missing);
    Find(library, "snd_pcm_avail_update", calls.availUpdate, missing);
    Find(library, "snd_pcm_delay", calls.delay, missing);
    Find(library, "snd_pcm_readi", calls.readi, missing);
    Find(library, "snd_pcm_writei", calls.writei, missing);
    Find(library, "snd_pcm_recover", calls.recover, missing);
}

}  // namespace

const AlsaCalls& AlsaCalls::Get() {
    static AlsaCalls calls;
    static std::string failure;
    static std::once_flag opened;
    // Threads that arrive during the first call wait here until the table or the failure is
    // written. Nothing changes either afterwards, so they are read without a lock.
    std::call_once(opened, [] {
        // Kept loaded: alsa-lib's plugins and their threads may outlive any one PCM.
        void* library = ::dlopen(alsaLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) {
            // dlerror may return null, in which case the library's name stands in for the reason.
            const char* reason = ::dlerror();
            failure = std::string("alsa-lib is not available (") + (reason ? reason : alsaLibraryName) +
                      "): the latency is measured through ALSA";
            // A normal return counts as done for call_once, so a failed load is remembered and not
            // tried again.
            return;
        }
        std::string missing;
        FindAll(library, calls, missing);
        if (!missing.empty()) failure = std::string(alsaLibraryName) + " has no " + missing;
    });
    // Thrown outside the call_once on purpose: an exception leaving its function would keep the
    // flag unset and make the next call load again.
    if (!failure.empty()) throw std::runtime_error(failure);
    return calls;
}

std::string AlsaCalls::Error(int code) const {
    // Here `strerror` is the table's own pointer, not the C library's function. While it is null,
    // code -32 gives "error -32".
    const char* text = strerror ? strerror(code) : nullptr;
    return text ? text : "error " + std::to_string(code);
}
