// Written by scripts/alsa-entry-points.py; run it again after adding a call to alsa-lib or
// libsoxr.
//
// The component links neither library: these definitions take the place of the functions it
// calls and forward to the real ones, found when each is first called. Without the libraries
// every call fails as the library itself reports a failure (a negative error number, a null
// pointer), and the ALSA path finds no card.
// The layout is this script's, as it writes the file:
// clang-format off
#include <alsa/asoundlib.h>
#include <cerrno>
#include <soxr.h>

#include "audio/hardware/alsa/AlsaLibrary.h"

namespace {

// Returned where a call owes its caller readable text. It is a string literal, so the pointer
// stays valid while the component is loaded and nobody has to free it.
constexpr const char* unavailableText = "alsa-lib is not available";
// soxr_process returns this as its error. A soxr_error_t is a string pointer in which null means
// success, so the failure has to be a non-null text.
constexpr const char* unavailableConverterText = "libsoxr is not available";

// Looks a name up and gives the result the type of the function it stands for. The cast checks
// nothing, so the string and the Function type must name the same function. A null from EntryPoint
// stays null and selects the fallback in the caller.
template <typename Function>
Function Entry(const char* name) {
    return reinterpret_cast<Function>(AlsaLibrary::EntryPoint(name));
}

}  // namespace

extern "C" {

// Shows the pattern that the definitions below share. decltype takes only the type from the
// declaration and calls nothing, and the static local runs the lookup once, guarded by the
// language against two threads arriving together. A failed lookup is kept as well: once entry is
// null, this function goes on returning -ENOSYS (-38 on most Linux systems) and does not search
// again.
int snd_ctl_card_info(snd_ctl_t * a0, snd_ctl_card_info_t * a1) {
    static const auto entry = Entry<decltype(&snd_ctl_card_info)>("snd_ctl_card_info");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// The result is text rather than a status, so a caller that prints it or builds a string from it
// gets a sentence instead of a null pointer.
const char * snd_ctl_card_info_get_mixername(const snd_ctl_card_info_t * a0) {
    static const auto entry = Entry<decltype(&snd_ctl_card_info_get_mixername)>("snd_ctl_card_info_get_mixername");
    return entry ? entry(a0) : unavailableText;
}

const char * snd_ctl_card_info_get_name(const snd_ctl_card_info_t * a0) {
    static const auto entry = Entry<decltype(&snd_ctl_card_info_get_name)>("snd_ctl_card_info_get_name");
    return entry ? entry(a0) : unavailableText;
}

// The macro snd_ctl_card_info_alloca calls this to size the opaque block. Zero gives an empty
// block, which must not be written to; the fallback of snd_ctl_card_info leaves its arguments
// alone.
size_t snd_ctl_card_info_sizeof() {
    static const auto entry = Entry<decltype(&snd_ctl_card_info_sizeof)>("snd_ctl_card_info_sizeof");
    return entry ? entry() : 0;
}

int snd_ctl_close(snd_ctl_t * a0) {
    static const auto entry = Entry<decltype(&snd_ctl_close)>("snd_ctl_close");
    return entry ? entry(a0) : -ENOSYS;
}

// On the fallback *a0 is not written, so the handle variable keeps what it held before. The return
// value has to be tested before the handle is used or closed.
int snd_ctl_open(snd_ctl_t ** a0, const char * a1, int a2) {
    static const auto entry = Entry<decltype(&snd_ctl_open)>("snd_ctl_open");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// The caller first selects device, subdevice and stream in a1 through the snd_pcm_info_set_ calls;
// the real function then fills in the rest. The fallback leaves a1 as it is, and its negative
// result reads like a device that is not there.
int snd_ctl_pcm_info(snd_ctl_t * a0, snd_pcm_info_t * a1) {
    static const auto entry = Entry<decltype(&snd_ctl_pcm_info)>("snd_ctl_pcm_info");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// RouteAlsaMessagesToDebug comes through here twice: to install ToDebug and, with a null a0, to
// bring back the default handler when its static object is destroyed. DebugRoute ignores the
// result, so without the library there is simply no handler to change.
int snd_lib_error_set_handler(snd_lib_error_handler_t a0) {
    static const auto entry = Entry<decltype(&snd_lib_error_set_handler)>("snd_lib_error_set_handler");
    return entry ? entry(a0) : -ENOSYS;
}

// The real call returns how many bytes of a1 it consumed. -ENOSYS is widened to long and stays
// negative, so it cannot be taken for a count, and the event in a3 is left unwritten.
long snd_midi_event_encode(snd_midi_event_t * a0, const unsigned char * a1, long a2, snd_seq_event_t * a3) {
    static const auto entry = Entry<decltype(&snd_midi_event_encode)>("snd_midi_event_encode");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// A void function has no way to report a failure, so without an entry it does nothing. When the
// library is absent, snd_midi_event_new has failed too and there is no encoder to free.
void snd_midi_event_free(snd_midi_event_t * a0) {
    static const auto entry = Entry<decltype(&snd_midi_event_free)>("snd_midi_event_free");
    if (entry) entry(a0);
}

// The encoder comes back through *a1, which the fallback does not set. A caller whose cleanup may
// hand that variable to snd_midi_event_free has to initialise it to null.
int snd_midi_event_new(size_t a0, snd_midi_event_t ** a1) {
    static const auto entry = Entry<decltype(&snd_midi_event_new)>("snd_midi_event_new");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// A mixer is brought up in a fixed order: snd_mixer_open, this call with the card's name,
// snd_mixer_selem_register, then snd_mixer_load. Each step looks up its own name and reports its
// own failure, so each result needs a test.
int snd_mixer_attach(snd_mixer_t * a0, const char * a1) {
    static const auto entry = Entry<decltype(&snd_mixer_attach)>("snd_mixer_attach");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_mixer_close(snd_mixer_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_close)>("snd_mixer_close");
    return entry ? entry(a0) : -ENOSYS;
}

// Null is also how alsa-lib marks the end of the element list, so a loop over the elements stops
// here instead of running on.
snd_mixer_elem_t * snd_mixer_elem_next(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_elem_next)>("snd_mixer_elem_next");
    return entry ? entry(a0) : nullptr;
}

// Null is the library's own answer for an element that does not exist, so one test covers both a
// missing control and a missing library.
snd_mixer_elem_t * snd_mixer_find_selem(snd_mixer_t * a0, const snd_mixer_selem_id_t * a1) {
    static const auto entry = Entry<decltype(&snd_mixer_find_selem)>("snd_mixer_find_selem");
    return entry ? entry(a0, a1) : nullptr;
}

// A walk that starts here and continues with snd_mixer_elem_next until null makes no pass at all
// on the fallback.
snd_mixer_elem_t * snd_mixer_first_elem(snd_mixer_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_first_elem)>("snd_mixer_first_elem");
    return entry ? entry(a0) : nullptr;
}

int snd_mixer_load(snd_mixer_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_load)>("snd_mixer_load");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_open(snd_mixer_t ** a0, int a1) {
    static const auto entry = Entry<decltype(&snd_mixer_open)>("snd_mixer_open");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// Its address sits in the capture row of alsaDirections as getSwitch, so the signature must match
// that member. The fallback leaves *a2 unset; the value means something only after a result that
// is not negative.
int snd_mixer_selem_get_capture_switch(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, int * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_capture_switch)>("snd_mixer_selem_get_capture_switch");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_get_capture_volume(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, long * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_capture_volume)>("snd_mixer_selem_get_capture_volume");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// a1 receives the lowest and a2 the highest raw volume. Neither is written on the fallback, so
// scaling with them before testing the result would use whatever the variables held.
int snd_mixer_selem_get_capture_volume_range(snd_mixer_elem_t * a0, long * a1, long * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_capture_volume_range)>("snd_mixer_selem_get_capture_volume_range");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_get_enum_item(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, unsigned int * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_enum_item)>("snd_mixer_selem_get_enum_item");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// a2 is the size of the buffer a3, size first and pointer second. The fallback writes no
// terminator, so a3 is not a string afterwards unless the caller prepared it as one.
int snd_mixer_selem_get_enum_item_name(snd_mixer_elem_t * a0, unsigned int a1, size_t a2, char * a3) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_enum_item_name)>("snd_mixer_selem_get_enum_item_name");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// The real result is a count. With -38 in its place, a loop that runs a signed index from 0 up to
// the count makes no pass; kept in a 32-bit unsigned variable it would become 4294967258 items.
int snd_mixer_selem_get_enum_items(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_enum_items)>("snd_mixer_selem_get_enum_items");
    return entry ? entry(a0) : -ENOSYS;
}

// The return type is unsigned and cannot carry a negative error. 0 is also a regular index, so
// this fallback cannot be told from a real answer.
unsigned int snd_mixer_selem_get_index(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_index)>("snd_mixer_selem_get_index");
    return entry ? entry(a0) : 0;
}

const char * snd_mixer_selem_get_name(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_name)>("snd_mixer_selem_get_name");
    return entry ? entry(a0) : unavailableText;
}

int snd_mixer_selem_get_playback_switch(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, int * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_playback_switch)>("snd_mixer_selem_get_playback_switch");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_get_playback_volume(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, long * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_playback_volume)>("snd_mixer_selem_get_playback_volume");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_get_playback_volume_range(snd_mixer_elem_t * a0, long * a1, long * a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_get_playback_volume_range)>("snd_mixer_selem_get_playback_volume_range");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_has_capture_channel(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_capture_channel)>("snd_mixer_selem_has_capture_channel");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// Elements come from snd_mixer_first_elem, snd_mixer_elem_next and snd_mixer_find_selem, which
// give null without the library. This fallback therefore matters chiefly when the library is there
// but this one name was not found.
int snd_mixer_selem_has_capture_switch(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_capture_switch)>("snd_mixer_selem_has_capture_switch");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_has_capture_switch_exclusive(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_capture_switch_exclusive)>("snd_mixer_selem_has_capture_switch_exclusive");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_has_capture_volume(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_capture_volume)>("snd_mixer_selem_has_capture_volume");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_has_playback_channel(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_playback_channel)>("snd_mixer_selem_has_playback_channel");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_mixer_selem_has_playback_switch(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_playback_switch)>("snd_mixer_selem_has_playback_switch");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_has_playback_switch_joined(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_playback_switch_joined)>("snd_mixer_selem_has_playback_switch_joined");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_has_playback_volume(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_playback_volume)>("snd_mixer_selem_has_playback_volume");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_has_playback_volume_joined(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_has_playback_volume_joined)>("snd_mixer_selem_has_playback_volume_joined");
    return entry ? entry(a0) : -ENOSYS;
}

// Name and index together identify a simple element for snd_mixer_find_selem. Doing nothing fits
// the fallback of snd_mixer_selem_id_sizeof, under which the block has no room for an index.
void snd_mixer_selem_id_set_index(snd_mixer_selem_id_t * a0, unsigned int a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_id_set_index)>("snd_mixer_selem_id_set_index");
    if (entry) entry(a0, a1);
}

void snd_mixer_selem_id_set_name(snd_mixer_selem_id_t * a0, const char * a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_id_set_name)>("snd_mixer_selem_id_set_name");
    if (entry) entry(a0, a1);
}

size_t snd_mixer_selem_id_sizeof() {
    static const auto entry = Entry<decltype(&snd_mixer_selem_id_sizeof)>("snd_mixer_selem_id_sizeof");
    return entry ? entry() : 0;
}

int snd_mixer_selem_is_capture_mono(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_is_capture_mono)>("snd_mixer_selem_is_capture_mono");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_is_enumerated(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_is_enumerated)>("snd_mixer_selem_is_enumerated");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_mixer_selem_is_playback_mono(snd_mixer_elem_t * a0) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_is_playback_mono)>("snd_mixer_selem_is_playback_mono");
    return entry ? entry(a0) : -ENOSYS;
}

// Has to come before snd_mixer_load: the simple elements that the snd_mixer_selem_ calls work on
// are created by the class registered here.
int snd_mixer_selem_register(snd_mixer_t * a0, struct snd_mixer_selem_regopt * a1, snd_mixer_class_t ** a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_register)>("snd_mixer_selem_register");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_set_capture_switch(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, int a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_capture_switch)>("snd_mixer_selem_set_capture_switch");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// Takes no channel, unlike snd_mixer_selem_set_capture_switch, because one call sets them all. In
// alsaDirections the two fill different members, setSwitchAll and setSwitch, whose signatures
// differ.
int snd_mixer_selem_set_capture_switch_all(snd_mixer_elem_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_capture_switch_all)>("snd_mixer_selem_set_capture_switch_all");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_mixer_selem_set_capture_volume(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, long a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_capture_volume)>("snd_mixer_selem_set_capture_volume");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_set_capture_volume_all(snd_mixer_elem_t * a0, long a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_capture_volume_all)>("snd_mixer_selem_set_capture_volume_all");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_mixer_selem_set_enum_item(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, unsigned int a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_enum_item)>("snd_mixer_selem_set_enum_item");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_set_playback_switch(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, int a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_playback_switch)>("snd_mixer_selem_set_playback_switch");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_mixer_selem_set_playback_switch_all(snd_mixer_elem_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_playback_switch_all)>("snd_mixer_selem_set_playback_switch_all");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_mixer_selem_set_playback_volume(snd_mixer_elem_t * a0, snd_mixer_selem_channel_id_t a1, long a2) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_playback_volume)>("snd_mixer_selem_set_playback_volume");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// a1 is a raw value within the limits that snd_mixer_selem_get_playback_volume_range reports, not
// a percentage. On a range of 0 to 64, half way is 32.
int snd_mixer_selem_set_playback_volume_all(snd_mixer_elem_t * a0, long a1) {
    static const auto entry = Entry<decltype(&snd_mixer_selem_set_playback_volume_all)>("snd_mixer_selem_set_playback_volume_all");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_pcm_close(snd_pcm_t * a0) {
    static const auto entry = Entry<decltype(&snd_pcm_close)>("snd_pcm_close");
    return entry ? entry(a0) : -ENOSYS;
}

// The status is the return value and the delay goes to *a1, in frames. The fallback leaves *a1
// alone, so an old delay may still stand there.
int snd_pcm_delay(snd_pcm_t * a0, snd_pcm_sframes_t * a1) {
    static const auto entry = Entry<decltype(&snd_pcm_delay)>("snd_pcm_delay");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_pcm_drop(snd_pcm_t * a0) {
    static const auto entry = Entry<decltype(&snd_pcm_drop)>("snd_pcm_drop");
    return entry ? entry(a0) : -ENOSYS;
}

// The const on the by-value parameter repeats the header's declaration and is not part of the
// function's type, so decltype yields the same pointer type without it.
const char * snd_pcm_format_name(const snd_pcm_format_t a0) {
    static const auto entry = Entry<decltype(&snd_pcm_format_name)>("snd_pcm_format_name");
    return entry ? entry(a0) : unavailableText;
}

// Installs the configuration gathered in a1, so it comes after snd_pcm_hw_params_any and the set
// calls. Until it has succeeded, the choices exist only in the block and not on the device.
int snd_pcm_hw_params(snd_pcm_t * a0, snd_pcm_hw_params_t * a1) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params)>("snd_pcm_hw_params");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// Fills a1 with the full range of configurations the device offers; the set calls then narrow that
// range. Without this step they would work on a block that describes no device. A positive result
// is possible, so only a negative one is a failure.
int snd_pcm_hw_params_any(snd_pcm_t * a0, snd_pcm_hw_params_t * a1) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_any)>("snd_pcm_hw_params_any");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// The destination comes first, as in memcpy. With no status to return, the fallback leaves a0 with
// its former contents and the caller is not told.
void snd_pcm_hw_params_copy(snd_pcm_hw_params_t * a0, const snd_pcm_hw_params_t * a1) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_copy)>("snd_pcm_hw_params_copy");
    if (entry) entry(a0, a1);
}

int snd_pcm_hw_params_get_buffer_size(const snd_pcm_hw_params_t * a0, snd_pcm_uframes_t * a1) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_get_buffer_size)>("snd_pcm_hw_params_get_buffer_size");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// The exact period may lie between two whole frame counts; a2 receives -1, 0 or 1 to tell on which
// side of *a1 it lies.
int snd_pcm_hw_params_get_period_size(const snd_pcm_hw_params_t * a0, snd_pcm_uframes_t * a1, int * a2) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_get_period_size)>("snd_pcm_hw_params_get_period_size");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_pcm_hw_params_get_rate(const snd_pcm_hw_params_t * a0, unsigned int * a1, int * a2) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_get_rate)>("snd_pcm_hw_params_get_rate");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_pcm_hw_params_set_access(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, snd_pcm_access_t a2) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_access)>("snd_pcm_hw_params_set_access");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// a2 is read and written: it brings the wanted size in frames and takes back the size chosen. On
// the fallback a request of 1024 still reads 1024 afterwards, so the variable alone does not prove
// that a size was set.
int snd_pcm_hw_params_set_buffer_size_near(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, snd_pcm_uframes_t * a2) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_buffer_size_near)>("snd_pcm_hw_params_set_buffer_size_near");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// Takes microseconds where snd_pcm_hw_params_set_buffer_size_near takes frames: 20000 asks for 20
// ms, which is 960 frames at 48000 Hz. The time chosen is written back to *a2.
int snd_pcm_hw_params_set_buffer_time_near(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, unsigned int * a2, int * a3) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_buffer_time_near)>("snd_pcm_hw_params_set_buffer_time_near");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

int snd_pcm_hw_params_set_channels(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, unsigned int a2) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_channels)>("snd_pcm_hw_params_set_channels");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_pcm_hw_params_set_format(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, snd_pcm_format_t a2) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_format)>("snd_pcm_hw_params_set_format");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_pcm_hw_params_set_period_time_near(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, unsigned int * a2, int * a3) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_period_time_near)>("snd_pcm_hw_params_set_period_time_near");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

int snd_pcm_hw_params_set_periods_near(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, unsigned int * a2, int * a3) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_periods_near)>("snd_pcm_hw_params_set_periods_near");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// Takes the rate by value, since with a3 at 0 it accepts exactly that rate or fails. The near
// calls take a pointer because they may settle on another value.
int snd_pcm_hw_params_set_rate(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, unsigned int a2, int a3) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_set_rate)>("snd_pcm_hw_params_set_rate");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

size_t snd_pcm_hw_params_sizeof() {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_sizeof)>("snd_pcm_hw_params_sizeof");
    return entry ? entry() : 0;
}

// Asks about a rate without narrowing a1; 0 means possible and a negative result means not. The
// fallback thus refuses whatever rate is asked, and a scan over a list of rates finds none.
int snd_pcm_hw_params_test_rate(snd_pcm_t * a0, snd_pcm_hw_params_t * a1, unsigned int a2, int a3) {
    static const auto entry = Entry<decltype(&snd_pcm_hw_params_test_rate)>("snd_pcm_hw_params_test_rate");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// Device, subdevice and stream together select the PCM that snd_ctl_pcm_info is asked about, so
// the three setters belong before that call.
void snd_pcm_info_set_device(snd_pcm_info_t * a0, unsigned int a1) {
    static const auto entry = Entry<decltype(&snd_pcm_info_set_device)>("snd_pcm_info_set_device");
    if (entry) entry(a0, a1);
}

void snd_pcm_info_set_stream(snd_pcm_info_t * a0, snd_pcm_stream_t a1) {
    static const auto entry = Entry<decltype(&snd_pcm_info_set_stream)>("snd_pcm_info_set_stream");
    if (entry) entry(a0, a1);
}

void snd_pcm_info_set_subdevice(snd_pcm_info_t * a0, unsigned int a1) {
    static const auto entry = Entry<decltype(&snd_pcm_info_set_subdevice)>("snd_pcm_info_set_subdevice");
    if (entry) entry(a0, a1);
}

size_t snd_pcm_info_sizeof() {
    static const auto entry = Entry<decltype(&snd_pcm_info_sizeof)>("snd_pcm_info_sizeof");
    return entry ? entry() : 0;
}

// The handle comes back through *a0, which the fallback does not touch. Nothing has been opened in
// that case, so there is nothing to pass to snd_pcm_close.
int snd_pcm_open(snd_pcm_t ** a0, const char * a1, snd_pcm_stream_t a2, int a3) {
    static const auto entry = Entry<decltype(&snd_pcm_open)>("snd_pcm_open");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// a2 and the result count frames, not bytes: 256 stereo frames of 16-bit samples need 256 x 2 x 2
// = 1024 bytes at a1. The result type is signed, so -ENOSYS keeps its sign.
snd_pcm_sframes_t snd_pcm_readi(snd_pcm_t * a0, void * a1, snd_pcm_uframes_t a2) {
    static const auto entry = Entry<decltype(&snd_pcm_readi)>("snd_pcm_readi");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// a1 is the negative error an earlier call returned. A negative result here means the stream was
// not brought back, and the fallback says just that.
int snd_pcm_recover(snd_pcm_t * a0, int a1, int a2) {
    static const auto entry = Entry<decltype(&snd_pcm_recover)>("snd_pcm_recover");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_pcm_start(snd_pcm_t * a0) {
    static const auto entry = Entry<decltype(&snd_pcm_start)>("snd_pcm_start");
    return entry ? entry(a0) : -ENOSYS;
}

// The return type is an enumeration of states with no room for an error number, so the fallback
// names the state of a device that has gone away.
snd_pcm_state_t snd_pcm_state(snd_pcm_t * a0) {
    static const auto entry = Entry<decltype(&snd_pcm_state)>("snd_pcm_state");
    return entry ? entry(a0) : SND_PCM_STATE_DISCONNECTED;
}

// The real call can block for up to a1 milliseconds. The fallback returns at once, so a loop that
// treats a failure like a timeout and waits again would spin without pause.
int snd_pcm_wait(snd_pcm_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_pcm_wait)>("snd_pcm_wait");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// Fewer than a2 frames may be accepted, so progress is counted by the result. It must be tested
// for a negative value before it is added to a position: 480 plus -38 would give 442.
snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t * a0, const void * a1, snd_pcm_uframes_t a2) {
    static const auto entry = Entry<decltype(&snd_pcm_writei)>("snd_pcm_writei");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// The result is the queue's number, and 0 is a valid one. Failure is therefore a result below
// zero, not a zero or nonzero one.
int snd_seq_alloc_named_queue(snd_seq_t * a0, const char * a1) {
    static const auto entry = Entry<decltype(&snd_seq_alloc_named_queue)>("snd_seq_alloc_named_queue");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_seq_client_info_get_client(const snd_seq_client_info_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_client_info_get_client)>("snd_seq_client_info_get_client");
    return entry ? entry(a0) : -ENOSYS;
}

// A listing of clients begins by setting -1 here; snd_seq_query_next_client then moves on to the
// next higher number.
void snd_seq_client_info_set_client(snd_seq_client_info_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_seq_client_info_set_client)>("snd_seq_client_info_set_client");
    if (entry) entry(a0, a1);
}

size_t snd_seq_client_info_sizeof() {
    static const auto entry = Entry<decltype(&snd_seq_client_info_sizeof)>("snd_seq_client_info_sizeof");
    return entry ? entry() : 0;
}

int snd_seq_close(snd_seq_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_close)>("snd_seq_close");
    return entry ? entry(a0) : -ENOSYS;
}

// The snd_seq_start_queue, snd_seq_stop_queue and snd_seq_continue_queue macros expand to this
// call, so it can be needed by code that does not spell out its name.
int snd_seq_control_queue(snd_seq_t * a0, int a1, int a2, int a3, snd_seq_event_t * a4) {
    static const auto entry = Entry<decltype(&snd_seq_control_queue)>("snd_seq_control_queue");
    return entry ? entry(a0, a1, a2, a3, a4) : -ENOSYS;
}

// Returns the new port's number, where 0 is valid, so only a negative result is a failure. a2
// carries the capability bits and a3 the type bits.
int snd_seq_create_simple_port(snd_seq_t * a0, const char * a1, unsigned int a2, unsigned int a3) {
    static const auto entry = Entry<decltype(&snd_seq_create_simple_port)>("snd_seq_create_simple_port");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// Events given to snd_seq_event_output can wait in the client's buffer until this call sends them.
// A positive result means some are still waiting; only a negative one is an error.
int snd_seq_drain_output(snd_seq_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_drain_output)>("snd_seq_drain_output");
    return entry ? entry(a0) : -ENOSYS;
}

int snd_seq_event_output(snd_seq_t * a0, snd_seq_event_t * a1) {
    static const auto entry = Entry<decltype(&snd_seq_event_output)>("snd_seq_event_output");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_seq_get_queue_status(snd_seq_t * a0, int a1, snd_seq_queue_status_t * a2) {
    static const auto entry = Entry<decltype(&snd_seq_get_queue_status)>("snd_seq_get_queue_status");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

int snd_seq_open(snd_seq_t ** a0, const char * a1, int a2, int a3) {
    static const auto entry = Entry<decltype(&snd_seq_open)>("snd_seq_open");
    return entry ? entry(a0, a1, a2, a3) : -ENOSYS;
}

// The real call points into a0, so the address lives as long as that block and is not freed by the
// caller. The fallback is null and has to be tested before the client and port are read.
const snd_seq_addr_t * snd_seq_port_info_get_addr(const snd_seq_port_info_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_port_info_get_addr)>("snd_seq_port_info_get_addr");
    return entry ? entry(a0) : nullptr;
}

// 0 has no capability bit set, so a test for a readable or writable port fails and the port can be
// passed over. -38 converted to unsigned would be 0xFFFFFFDA, with most of the bits set.
unsigned int snd_seq_port_info_get_capability(const snd_seq_port_info_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_port_info_get_capability)>("snd_seq_port_info_get_capability");
    return entry ? entry(a0) : 0;
}

unsigned int snd_seq_port_info_get_type(const snd_seq_port_info_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_port_info_get_type)>("snd_seq_port_info_get_type");
    return entry ? entry(a0) : 0;
}

void snd_seq_port_info_set_client(snd_seq_port_info_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_seq_port_info_set_client)>("snd_seq_port_info_set_client");
    if (entry) entry(a0, a1);
}

// Set to -1 after the client has been chosen, so that snd_seq_query_next_port begins with that
// client's first port.
void snd_seq_port_info_set_port(snd_seq_port_info_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_seq_port_info_set_port)>("snd_seq_port_info_set_port");
    if (entry) entry(a0, a1);
}

size_t snd_seq_port_info_sizeof() {
    static const auto entry = Entry<decltype(&snd_seq_port_info_sizeof)>("snd_seq_port_info_sizeof");
    return entry ? entry() : 0;
}

// A negative result is also how the library reports that no client is left, so a loop that
// continues while the result is not negative ends without a pass.
int snd_seq_query_next_client(snd_seq_t * a0, snd_seq_client_info_t * a1) {
    static const auto entry = Entry<decltype(&snd_seq_query_next_client)>("snd_seq_query_next_client");
    return entry ? entry(a0, a1) : -ENOSYS;
}

int snd_seq_query_next_port(snd_seq_t * a0, snd_seq_port_info_t * a1) {
    static const auto entry = Entry<decltype(&snd_seq_query_next_port)>("snd_seq_query_next_port");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// Ticks are unsigned, and 0 is also the position of a queue that has just started. Whether the
// value is real is known from the result of snd_seq_get_queue_status, which has to fill a0 first.
snd_seq_tick_time_t snd_seq_queue_status_get_tick_time(const snd_seq_queue_status_t * a0) {
    static const auto entry = Entry<decltype(&snd_seq_queue_status_get_tick_time)>("snd_seq_queue_status_get_tick_time");
    return entry ? entry(a0) : 0;
}

size_t snd_seq_queue_status_sizeof() {
    static const auto entry = Entry<decltype(&snd_seq_queue_status_sizeof)>("snd_seq_queue_status_sizeof");
    return entry ? entry() : 0;
}

// Sets the ticks per quarter note, which together with the tempo fixes the length of a tick:
// 500000 microseconds per quarter at 96 ticks make about 5208 microseconds each.
void snd_seq_queue_tempo_set_ppq(snd_seq_queue_tempo_t * a0, int a1) {
    static const auto entry = Entry<decltype(&snd_seq_queue_tempo_set_ppq)>("snd_seq_queue_tempo_set_ppq");
    if (entry) entry(a0, a1);
}

// a1 is the length of a quarter note in microseconds, not beats per minute: 120 beats per minute
// is 60000000 / 120 = 500000. A larger number is a slower tempo.
void snd_seq_queue_tempo_set_tempo(snd_seq_queue_tempo_t * a0, unsigned int a1) {
    static const auto entry = Entry<decltype(&snd_seq_queue_tempo_set_tempo)>("snd_seq_queue_tempo_set_tempo");
    if (entry) entry(a0, a1);
}

size_t snd_seq_queue_tempo_sizeof() {
    static const auto entry = Entry<decltype(&snd_seq_queue_tempo_sizeof)>("snd_seq_queue_tempo_sizeof");
    return entry ? entry() : 0;
}

int snd_seq_set_client_name(snd_seq_t * a0, const char * a1) {
    static const auto entry = Entry<decltype(&snd_seq_set_client_name)>("snd_seq_set_client_name");
    return entry ? entry(a0, a1) : -ENOSYS;
}

// Applies the block filled by the two tempo setters to queue a1; until then their values have no
// effect on the queue.
int snd_seq_set_queue_tempo(snd_seq_t * a0, int a1, snd_seq_queue_tempo_t * a2) {
    static const auto entry = Entry<decltype(&snd_seq_set_queue_tempo)>("snd_seq_set_queue_tempo");
    return entry ? entry(a0, a1, a2) : -ENOSYS;
}

// ToDebug passes the result to a %s conversion whenever its error is not 0, so there must be text
// to print even when the library cannot supply it.
const char * snd_strerror(int a0) {
    static const auto entry = Entry<decltype(&snd_strerror)>("snd_strerror");
    return entry ? entry(a0) : unavailableText;
}

// a0 and a1 are the input and output rates and a2 the number of channels. The fallback does not
// write *a3, so the null result is the sign of failure and the error variable may hold nothing
// new.
soxr_t soxr_create(double a0, double a1, unsigned int a2, soxr_error_t * a3, const soxr_io_spec_t * a4, const soxr_quality_spec_t * a5, const soxr_runtime_spec_t * a6) {
    static const auto entry = Entry<decltype(&soxr_create)>("soxr_create");
    return entry ? entry(a0, a1, a2, a3, a4, a5, a6) : nullptr;
}

void soxr_delete(soxr_t a0) {
    static const auto entry = Entry<decltype(&soxr_delete)>("soxr_delete");
    if (entry) entry(a0);
}

// a3 and a6 receive the amounts consumed and produced. The fallback sets neither, so they count
// only when the returned error is null.
soxr_error_t soxr_process(soxr_t a0, soxr_in_t a1, size_t a2, size_t * a3, soxr_out_t a4, size_t a5, size_t * a6) {
    static const auto entry = Entry<decltype(&soxr_process)>("soxr_process");
    return entry ? entry(a0, a1, a2, a3, a4, a5, a6) : unavailableConverterText;
}

// The specification is returned by value, which leaves no null to give back; the fallback is a
// value-initialised one. Without the library, soxr_create, which would take it, returns null.
soxr_quality_spec_t soxr_quality_spec(unsigned long a0, unsigned long a1) {
    static const auto entry = Entry<decltype(&soxr_quality_spec)>("soxr_quality_spec");
    return entry ? entry(a0, a1) : soxr_quality_spec_t{};
}

}  // extern "C"
