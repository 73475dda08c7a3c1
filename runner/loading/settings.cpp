/*
 * Reads and writes the settings record field by field in one fixed order, and hands out the
 * running game's record, which lives inside the loading state so that state's reset also restores
 * these defaults. The reader and writer must stay in step: a field added, moved or made
 * conditional in one and not the other shifts every later read.
 */
#include "runner/loading/settings.h"

#include "runner/loading/loading_state.h"
#include "runner/loading/stream.h"

#include <algorithm>

RSettings& settings() {
    return loading_state().settings;
}

bool read_settings(CStream& s, RSettings& r) {
    // Defaults come first, so a wrong version returns false with a default record, while a throw
    // from a later read leaves the fields read so far in place.
    r = RSettings{};
    if (s.read_int() != kSettingsVersion) return false;
    r.full_screen = s.read_bool();
    r.interpolate = s.read_bool();
    r.no_border = s.read_bool();
    r.show_cursor = s.read_bool();
    r.scale = s.read_int();
    r.sizeable = s.read_bool();
    r.stay_on_top = s.read_bool();
    r.outside_colour = s.read_int();
    r.set_resolution = s.read_bool();
    r.colour_depth = s.read_int();
    r.resolution = s.read_int();
    r.frequency = s.read_int();
    r.no_buttons = s.read_bool();
    r.synchronization = s.read_bool();
    r.key_f4_full_screen = s.read_bool();
    r.key_f1_information = s.read_bool();
    r.key_escape_ends = s.read_bool();
    r.key_f5_f6_save_load = s.read_bool();
    r.key_f9_screenshot = s.read_bool();
    r.close_as_escape = s.read_bool();
    r.priority = s.read_int();
    r.freeze_when_inactive = s.read_bool();
    r.show_loading_bar = s.read_bool();
    // The bar pictures are stored only when the bar is shown.
    if (r.show_loading_bar) {
        // Each bar picture carries its own absent-flag, so either can still come back empty while
        // the bar is shown.
        r.bar_back_image = s.read_bitmap();
        r.bar_front_image = s.read_bitmap();
    }
    r.loading_image = s.read_bitmap();
    r.loading_transparent = s.read_bool();
    r.loading_alpha = s.read_int();
    r.scale_bar_image = s.read_bool();
    r.show_errors = s.read_bool();
    r.log_errors = s.read_bool();
    r.abort_on_all_errors = s.read_bool();
    r.uninitialised_are_zero = s.read_bool();
    // Nothing is reserved from the count: every constant takes at least two length words,
    // so a damaged count runs into the end of the stream instead of into memory.
    const int32_t count = s.read_int();
    for (int32_t i = 0; i < count; ++i) {
        r.constant_names.push_back(s.read_string());
        r.constant_values.push_back(s.read_string());
    }
    return true;
}

// Mirrors read_settings step by step; the bar pictures are skipped when the bar is hidden, so
// images held while show_loading_bar is false do not survive a write and read back.
void write_settings(CStream& s, const RSettings& r) {
    s.write_int(kSettingsVersion);
    s.write_bool(r.full_screen);
    s.write_bool(r.interpolate);
    s.write_bool(r.no_border);
    s.write_bool(r.show_cursor);
    s.write_int(r.scale);
    s.write_bool(r.sizeable);
    s.write_bool(r.stay_on_top);
    s.write_int(r.outside_colour);
    s.write_bool(r.set_resolution);
    s.write_int(r.colour_depth);
    s.write_int(r.resolution);
    s.write_int(r.frequency);
    s.write_bool(r.no_buttons);
    s.write_bool(r.synchronization);
    s.write_bool(r.key_f4_full_screen);
    s.write_bool(r.key_f1_information);
    s.write_bool(r.key_escape_ends);
    s.write_bool(r.key_f5_f6_save_load);
    s.write_bool(r.key_f9_screenshot);
    s.write_bool(r.close_as_escape);
    s.write_int(r.priority);
    s.write_bool(r.freeze_when_inactive);
    s.write_bool(r.show_loading_bar);
    if (r.show_loading_bar) {
        s.write_bitmap(r.bar_back_image);
        s.write_bitmap(r.bar_front_image);
    }
    s.write_bitmap(r.loading_image);
    s.write_bool(r.loading_transparent);
    s.write_int(r.loading_alpha);
    s.write_bool(r.scale_bar_image);
    s.write_bool(r.show_errors);
    s.write_bool(r.log_errors);
    s.write_bool(r.abort_on_all_errors);
    s.write_bool(r.uninitialised_are_zero);
    // Only whole pairs are written: with 3 names and 2 values the count is 2 and the third name is
    // dropped, so the reader's count matches what follows it.
    const size_t count = std::min(r.constant_names.size(), r.constant_values.size());
    s.write_int(int32_t(count));
    for (size_t i = 0; i < count; ++i) {
        s.write_string(r.constant_names[i]);
        s.write_string(r.constant_values[i]);
    }
}
