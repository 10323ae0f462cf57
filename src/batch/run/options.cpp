// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "batch/run/light_setting.h"
#include "batch/run/translation.h"
#include "color/light.h"
#include "shell/light_choice.h"

namespace {

// Takes the text only when strtod uses all of it and the result is finite, so "0.3x", "1e999" and
// "nan" are refused. *value may be overwritten even when this returns false.
bool parse_double(const std::string& text, double* value) {
  // For an empty text strtod leaves `end` at the terminator, so the check below would pass it as
  // 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success; an old error would make a
  // good number fail.
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// The whole-number counterpart of parse_double, in base 10 only: "12.5" and "0x10" are refused
// because strtol stops before the end. Unlike parse_double, it leaves *value alone on failure.
bool parse_int(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The limits lie well inside int, so the cast below cannot lose anything; the option's own range
  // is checked later by take_in_range.
  if (errno != 0 || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// The command line as it is being read, and the option at hand. A value
// comes after '=' in "--name=value", else from the next argument.
struct OptionReader {
  int argc = 0;
  const char* const* argv = nullptr;
  int index = 1;  // argv[index] is the option at hand
  BatchOptions* options = nullptr;
  std::string* error = nullptr;
  std::string name;          // as written, without "=value"
  std::string inline_value;  // what followed '='
  bool has_inline_value = false;
  // Kept apart from the suffix itself, because an explicit empty suffix must not be replaced by
  // the default one.
  bool suffix_given = false;
  bool stop = false;  // --help or --version: the rest is not read
};

// Only long options take "=value"; "-t=1" is an unknown option.
void read_option_name(const std::string& arg, OptionReader* reader) {
  // The first '=' ends the name, so the value may hold more of them: "--suffix=a=b" gives
  // "--suffix" and "a=b".
  const size_t equals = arg.find('=');
  // True for "--suffix=" too: its value is given and empty, and the next argument is not taken in
  // its place.
  reader->has_inline_value = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
  reader->name = reader->has_inline_value ? arg.substr(0, equals) : arg;
  reader->inline_value = reader->has_inline_value ? arg.substr(equals + 1) : "";
}

// Takes the next argument whatever it looks like, which is what lets "-t -0.2" work. Advancing
// `index` also keeps the loop in parse_batch_options from reading the value again as a file or an
// option.
bool take_value(OptionReader& reader, std::string* value) {
  if (reader.has_inline_value) {
    *value = reader.inline_value;
    return true;
  }
  if (reader.index + 1 >= reader.argc) {
    *reader.error = formatted(_("%s needs a value"), reader.name.c_str());
    return false;
  }
  *value = reader.argv[++reader.index];
  return true;
}

// Keeps flags from silently ignoring a value: "--auto=no" is a mistake, not a way to turn the flag
// off.
bool take_no_value(OptionReader& reader) {
  if (!reader.has_inline_value) return true;
  *reader.error = formatted(_("%s takes no value"), reader.name.c_str());
  return false;
}

// A number from `low` to `high`, stored only when it is one; otherwise the
// error says what it must be, `must_be`, and quotes what was given.
template <typename Number>
bool take_in_range(OptionReader& reader, Number low, Number high, const std::string& must_be,
                   Number* number, bool (*parse)(const std::string&, Number*)) {
  std::string text;
  // Parsing goes into a local, so a refused value leaves *number as it was. Both ends of the range
  // are accepted.
  Number parsed = 0;
  if (!take_value(reader, &text)) return false;
  if (!parse(text, &parsed) || parsed < low || parsed > high) {
    // TRANSLATORS: what the option must be, then the value given.
    *reader.error = formatted(_("%s, not '%s'"), must_be.c_str(), text.c_str());
    return false;
  }
  *number = parsed;
  return true;
}

bool take_number(OptionReader& reader, double low, double high, const std::string& must_be,
                 double* number) {
  return take_in_range(reader, low, high, must_be, number, parse_double);
}

bool take_whole_number(OptionReader& reader, int low, int high, const std::string& must_be,
                       int* number) {
  return take_in_range(reader, low, high, must_be, number, parse_int);
}

// Stores the temperature and notes that it was given. The number alone could not tell: "-t 0" is a
// valid choice and satisfies the check for a required setting.
bool read_temperature(OptionReader& reader) {
  TemperatureVals& settings = reader.options->settings;
  if (!take_number(reader, TEMPERATURE_MIN, TEMPERATURE_MAX,
                   formatted(_("--temperature must be a number from %g to %g (positive warms, "
                               "negative cools)"),
                             TEMPERATURE_MIN, TEMPERATURE_MAX),
                   &settings.temperature))
    return false;
  reader.options->temperature_given = true;
  return true;
}

bool read_angle(OptionReader& reader) {
  if (!take_whole_number(reader, ANGLE_MIN, ANGLE_MAX,
                         formatted(_("--angle must be a whole number from %d to %d degrees"),
                                   ANGLE_MIN, ANGLE_MAX),
                         &reader.options->settings.angle))
    return false;
  // Needed because an angle equal to the default must still be refused next to --auto or --light.
  reader.options->angle_given = true;
  return true;
}

// Needs no flag of its own, since exposure can be combined with --temperature, --light and --auto
// alike.
bool read_exposure(OptionReader& reader) {
  return take_whole_number(reader, EXPOSURE_MIN, EXPOSURE_MAX,
                           formatted(_("--exposure must be a whole number from %d to %d levels"),
                                     EXPOSURE_MIN, EXPOSURE_MAX),
                           &reader.options->settings.exposure);
}

// One of --light's temperatures: a number in kelvin, or the word daylight.
bool parse_kelvin(const std::string& text, double* kelvin) {
  if (text == "daylight") {
    *kelvin = DAYLIGHT;
    return true;
  }
  // An empty text fails in parse_double, so "3200:" and ":4000" are both refused. The number may
  // already be in *kelvin when the range check fails.
  return parse_double(text, kelvin) && light_kelvin_valid(*kelvin);
}

// "KELVIN" or "KELVIN:INTENDED"; the intended light is daylight unless given.
bool read_light(OptionReader& reader) {
  std::string text;
  if (!take_value(reader, &text)) return false;
  const size_t colon = text.find(':');
  RecordedLight& light = reader.options->light;
  // Set anew each time, so that in "--light 3200:4000 --light 5000" the second option does not
  // inherit 4000 as its intended light.
  light.intended = DAYLIGHT;
  // Without a colon, substr(0, npos) is the whole text and the second half is not parsed.
  // "3200:daylight" gives 3200 and DAYLIGHT.
  if (!parse_kelvin(text.substr(0, colon), &light.kelvin) ||
      (colon != std::string::npos && !parse_kelvin(text.substr(colon + 1), &light.intended))) {
    *reader.error = formatted(
        _("%s, not '%s'"),
        formatted(_("--light must be a temperature in kelvin from %g to %g or 'daylight', "
                    "optionally followed by ':' and the intended one"),
                  LIGHT_KELVIN_MIN, LIGHT_KELVIN_MAX)
            .c_str(),
        text.c_str());
    return false;
  }
  // Set only after both temperatures have passed; check_option_combinations relies on it to
  // compute the settings from the light.
  light.given = true;
  return true;
}

// An empty name is refused because an empty output_dir means elsewhere that the option was not
// given: output_path would put the results next to the inputs.
bool read_output_dir(OptionReader& reader) {
  if (!take_value(reader, &reader.options->output_dir)) return false;
  if (!reader.options->output_dir.empty()) return true;
  *reader.error = _("--output-dir needs a folder name");
  return false;
}

bool read_suffix(OptionReader& reader) {
  if (!take_value(reader, &reader.options->suffix)) return false;
  // The suffix is pasted into the file name, so a '/' in it would make part of the name a folder.
  if (reader.options->suffix.find('/') != std::string::npos) {
    *reader.error = _("--suffix cannot contain '/'");
    return false;
  }
  reader.suffix_given = true;
  return true;
}

bool set_flag(OptionReader& reader, bool* flag) {
  if (!take_no_value(reader)) return false;
  *flag = true;
  return true;
}

// --help and --version answer at once, whatever else is on the line.
bool stop_reading(OptionReader& reader, bool* flag) {
  *flag = true;
  // Makes parse_batch_options return before check_option_combinations, so "--help" alone is not
  // refused for lacking a temperature or files.
  reader.stop = true;
  return true;
}

// Hands the option at hand to its reader; false means that *reader.error has been set. Names must
// match whole, so "-vr", "-j4" and "--temp" are unknown options. When an option that takes a
// number is repeated, the last value stays.
bool read_option(OptionReader& reader) {
  BatchOptions& options = *reader.options;
  const std::string& name = reader.name;
  if (name == "-t" || name == "--temperature") return read_temperature(reader);
  if (name == "-a" || name == "--angle") return read_angle(reader);
  if (name == "-e" || name == "--exposure") return read_exposure(reader);
  if (name == "--auto") return set_flag(reader, &options.automatic);
  if (name == "--light") return read_light(reader);
  if (name == "-o" || name == "--output-dir") return read_output_dir(reader);
  if (name == "-s" || name == "--suffix") return read_suffix(reader);
  if (name == "--in-place") return set_flag(reader, &options.in_place);
  if (name == "-q" || name == "--jpeg-quality")
    return take_whole_number(reader, 1, 100,
                             _("--jpeg-quality must be a whole number from 1 to 100"),
                             &options.jpeg_quality);
  if (name == "--overwrite") return set_flag(reader, &options.overwrite);
  if (name == "--via-gimp") return set_flag(reader, &options.via_gimp);
  if (name == "--max-megapixels")
    return take_number(reader, 1, 1e6, _("--max-megapixels must be a number from 1 to 1000000"),
                       &options.max_megapixels);
  if (name == "--max-memory")
    return take_number(reader, 16, 1e9,
                       _("--max-memory must be a number of MB from 16 to 1000000000"),
                       &options.max_memory_mb);
  if (name == "-j" || name == "--jobs")
    return take_whole_number(reader, 1, 1024, _("--jobs must be a whole number from 1 to 1024"),
                             &options.jobs);
  if (name == "-v" || name == "--verbose") return set_flag(reader, &options.verbose);
  if (name == "--again") return set_flag(reader, &options.again);
  if (name == "-r" || name == "--recursive") return set_flag(reader, &options.recursive);
  if (name == "-h" || name == "--help") return stop_reading(reader, &options.help);
  if (name == "--version") return stop_reading(reader, &options.version);
  *reader.error = formatted(
      _("unknown option '%s' (a file whose name starts with '-' goes after '--')"), name.c_str());
  return false;
}

// What no single option can check: the required one, and the ones that
// exclude each other. The default suffix applies only when nothing else
// keeps results apart from their inputs.
bool check_option_combinations(bool suffix_given, BatchOptions* options, std::string* error) {
  // Runs once the whole line has been read, so the order of the options does not matter. The first
  // conflict found is the one reported, and when both -t and -a clash with --auto or --light, the
  // message names --temperature.
  if (options->automatic && (options->temperature_given || options->angle_given)) {
    *error = formatted(_("--auto finds each file's own temperature and angle; it cannot be "
                         "combined with %s"),
                       options->temperature_given ? "--temperature" : "--angle");
    return false;
  }
  if (options->light.given &&
      (options->automatic || options->temperature_given || options->angle_given)) {
    *error = formatted(_("--light sets the temperature and angle for a light; it cannot be "
                         "combined with %s"),
                       options->automatic           ? "--auto"
                       : options->temperature_given ? "--temperature"
                                                    : "--angle");
    return false;
  }
  if (!options->temperature_given && !options->automatic && !options->light.given) {
    *error =
        _("--temperature is required: a number from -1 to 1 (positive warms, negative cools), "
          "or --light for a light's temperature in kelvin, or --auto to remove each file's own "
          "cast");
    return false;
  }
  // Replaces the temperature and angle and passes the exposure through. Doing this in read_light
  // would lose an exposure given later, as in "--light 3200 -e 5".
  if (options->light.given)
    options->settings = light_settings(options->light, options->settings.exposure);
  if (options->in_place && options->overwrite) {
    *error = _("--in-place already replaces the inputs; --overwrite is for other files");
    return false;
  }
  // Tests suffix_given rather than the suffix, so even an explicit empty one is refused with
  // --in-place.
  if (options->in_place && (suffix_given || !options->output_dir.empty())) {
    *error =
        _("--in-place replaces the inputs; it cannot be combined with --suffix or --output-dir");
    return false;
  }
  // With no -s and no -o, "a.jpg" gets DEFAULT_SUFFIX before its extension. With -o the name stays
  // as it is, since the folder already sets the result apart.
  if (!options->in_place && !suffix_given && options->output_dir.empty())
    options->suffix = DEFAULT_SUFFIX;
  // Checked last, so a mistake in the options is reported ahead of missing files.
  if (options->inputs.empty()) {
    *error = _("no image files given");
    return false;
  }
  return true;
}

// A lone "-" and an empty argument are file names, like anything after "--".
bool is_option(const std::string& arg) { return !arg.empty() && arg[0] == '-' && arg != "-"; }

}  // namespace

// Reads the arguments from left to right into *options, then checks them together. Files and
// options may be mixed. It returns false at the first mistake, with *error set and *options
// possibly half filled, and true without the final checks after --help or --version. Inputs are
// appended, so *options should start out fresh.
bool parse_batch_options(int argc, const char* const* argv, BatchOptions* options,
                         std::string* error) {
  OptionReader reader;
  reader.argc = argc;
  reader.argv = argv;
  reader.options = options;
  reader.error = error;
  bool only_files = false;
  // take_value also moves reader.index when it uses up an argument, so one round can pass over two
  // of them.
  for (; reader.index < argc; ++reader.index) {
    const std::string arg = argv[reader.index];
    // Once "--" has been seen everything is a file, including a second "--".
    if (only_files || !is_option(arg)) {
      options->inputs.push_back(arg);
      continue;
    }
    // Must be handled before read_option_name, since is_option counts "--" as an option and
    // read_option would call it unknown.
    if (arg == "--") {
      only_files = true;
      continue;
    }
    read_option_name(arg, &reader);
    if (!read_option(reader)) return false;
    if (reader.stop) return true;
  }
  return check_option_combinations(reader.suffix_given, options, error);
}

// Builds the help text, putting in the command's name and the default suffix by number because
// each appears several times. The other defaults and ranges are typed into the text, such as 1 ..
// 89 for the angle and 1 .. 100 for the JPEG quality, so a change to those limits must be made
// here as well.
std::string batch_usage(const std::string& program) {
  // TRANSLATORS: %1$s is the command's name, %2$s the default suffix.
  return formatted_by_number(
      _("Usage: %1$s --temperature T [OPTION]... FILE...\n"
        "  or:  %1$s --light KELVIN[:INTENDED] [OPTION]... FILE...\n"
        "  or:  %1$s --auto [OPTION]... FILE...\n"
        "Warm or cool image files with the same adjustment as Colors > Color temperature\n"
        "in GIMP (and its filter, quorvant:temperature), several files at once, without\n"
        "starting GIMP. Writes NAME%2$s.EXT\n"
        "next to each FILE unless told otherwise. No existing file is replaced unless\n"
        "--in-place (the inputs) or --overwrite (other files) is given.\n"
        "\n"
        "  -t, --temperature T    -1 .. 1: positive warms, negative cools (required\n"
        "                         unless --light or --auto)\n"
        "  -a, --angle A          1 .. 89 degrees, direction of the shift (default 30)\n"
        "  -e, --exposure E       -50 .. 50 luma levels added (default 0)\n"
        "      --light K[:I]      instead of -t and -a: the temperature and angle that\n"
        "                         remove the cast of a light of K kelvin (1667 .. 25000,\n"
        "                         or 'daylight') on a camera balanced for daylight; with\n"
        "                         :I, make the photos look taken under I instead\n"
        "      --auto             instead of -t and -a: estimate each file's color cast\n"
        "                         from its nearly gray pixels and apply the temperature\n"
        "                         and angle that remove it (each line says which)\n"
        "  -o, --output-dir DIR   write the results into DIR (created if missing)\n"
        "  -s, --suffix SUFFIX    add SUFFIX before the extension (default '%2$s'\n"
        "                         when there is no --output-dir; '' for none)\n"
        "      --in-place         replace each input with its result\n"
        "      --overwrite        replace existing files where results go\n"
        "  -r, --recursive        adjust the images in the folders given, and below;\n"
        "                         with -o the results keep the folder structure\n"
        "      --again            adjust files that are results of an earlier run too\n"
        "  -q, --jpeg-quality Q   1 .. 100, quality of JPEG results (default 90)\n"
        "      --max-megapixels M refuse larger images before decoding them (default 500)\n"
        "  -j, --jobs N           files processed at once (default: one per core)\n"
        "      --max-memory MB    what WebP, GIF and interlaced PNG files, decoded whole,\n"
        "                         may hold at once (default: half the memory)\n"
        "      --via-gimp         process every file in a headless GIMP session instead\n"
        "  -v, --verbose          show libvips' and GIMP's own messages\n"
        "  -h, --help             show this help and exit\n"
        "      --version          show the version and exit\n"
        "\n"
        "Results record their settings in their XMP. A file that is a result of an\n"
        "earlier run is skipped, and so is a file whose result is already there, made\n"
        "with the same settings and newer than the file: running the same command again\n"
        "does nothing new, and finishes a batch that was stopped.\n"
        "Results keep the input's format, alpha channel, EXIF, XMP and ICC profile. Gray\n"
        "and indexed images are converted to RGB first; 16-bit and float files keep\n"
        "their precision; CMYK images are refused. Damaged files are reported and\n"
        "leave no result. A format libvips cannot read (XCF, for instance) goes to\n"
        "GIMP when GIMP is installed.\n"
        "With --auto, a file whose cast no light could have given (or that has too\n"
        "little gray to tell) is left as it is: its line says why, and no result is\n"
        "written for it.\n"
        "Exit status: 0 when every file was done, skipped or left as it is, 1 when any\n"
        "failed, 2 for a usage mistake, 128 + N when stopped by signal N (only whole\n"
        "results are left).\n"
        "\n"
        "Examples:\n"
        "  %1$s -t 0.3 holiday/*.jpg\n"
        "  %1$s -t -0.2 -e 5 -o cooled/ scans/*.png\n"
        "  %1$s -t 0.15 --in-place -- -strange-name-.tif\n"
        "  %1$s -t 0.3 -r -o warm/ photos/\n"
        "  %1$s --auto -e 3 -o fixed/ scans/*.jpg\n"
        "  %1$s --light 3200 -o daylight/ indoors/*.jpg\n"),
      program.c_str(), DEFAULT_SUFFIX);
}
