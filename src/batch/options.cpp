/*
 * Turns the command line into a BatchOptions, or into one message about the first mistake found. A
 * single pass over argv sorts arguments into inputs and options, and each value is parsed and
 * range-checked before a number is stored. Rules that involve several options wait until the pass
 * is over, so options and files may come in any order. Help and version requests end the pass
 * early and skip those rules, so a caller has to look at these two flags before relying on the
 * rest. The usage text is built separately and repeats the limits in words.
 */
#include "batch/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts the text only when strtod uses all of it: "0.3x" stops at the x and fails, as does a
// lone space. "nan" and "inf" parse but are not finite; this matters because NaN would slip
// through the callers' < and > tests.
bool parse_double(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old value would look like a
  // failure.
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(*value);
}

bool parse_int(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The limit of a million either way keeps the cast to int below from losing anything. "12.5"
  // fails here because parsing stops at the point.
  if (errno != 0 || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// %g drops needless zeros, so 1 and 89 with " degrees" give "from 1 to 89 degrees".
std::string range_text(double low, double high, const char* unit) {
  char text[96];
  std::snprintf(text, sizeof text, "from %g to %g%s", low, high, unit);
  return text;
}

}  // namespace

// On false, *options may already hold what came before the mistake, so it should not be used.
bool parse_batch_options(int argc, const char* const* argv, BatchOptions* options,
                         std::string* error) {
  bool suffix_given = false;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" and an empty argument count as inputs, and so does everything after "--", even a
    // second "--".
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      options->inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    std::string value;
    bool has_inline_value = false;
    const size_t equals = arg.find('=');
    // Only long options take a value after "="; "-t=0.3" stays whole and ends up as an unknown
    // option. The split is at the first "=", so "--suffix=a=b" gives "a=b". From here on arg is
    // the bare name, which the comparisons and messages below rely on.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      has_inline_value = true;
    }
    // Takes the inline value, or else the next argument, moving the loop's own i past it. That
    // argument is taken whatever it looks like, so "-t -0.2" works. The flag, not the text, tells
    // whether an inline value exists, because "--suffix=" gives an empty one.
    const auto take_value = [&](std::string* out) {
      if (has_inline_value) {
        *out = value;
        return true;
      }
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    // Refuses "--overwrite=no" and the like, which would otherwise switch the option on.
    const auto no_value = [&]() {
      if (!has_inline_value) return true;
      *error = arg + " takes no value";
      return false;
    };

    if (arg == "-t" || arg == "--temperature") {
      double t = 0;
      if (!take_value(&value)) return false;
      if (!parse_double(value, &t) || t < TEMPERATURE_MIN || t > TEMPERATURE_MAX) {
        *error = "--temperature must be a number " +
                 range_text(TEMPERATURE_MIN, TEMPERATURE_MAX, "") +
                 " (positive warms, negative cools), not '" + value + "'";
        return false;
      }
      options->settings.temperature = t;
      // Recorded apart from the number, since a given temperature may equal the default.
      options->temperature_given = true;
    } else if (arg == "-a" || arg == "--angle") {
      int a = 0;
      if (!take_value(&value)) return false;
      if (!parse_int(value, &a) || a < ANGLE_MIN || a > ANGLE_MAX) {
        *error = "--angle must be a whole number " + range_text(ANGLE_MIN, ANGLE_MAX, " degrees") +
                 ", not '" + value + "'";
        return false;
      }
      options->settings.angle = a;
    } else if (arg == "-e" || arg == "--exposure") {
      int e = 0;
      if (!take_value(&value)) return false;
      if (!parse_int(value, &e) || e < EXPOSURE_MIN || e > EXPOSURE_MAX) {
        *error = "--exposure must be a whole number " +
                 range_text(EXPOSURE_MIN, EXPOSURE_MAX, " levels") + ", not '" + value + "'";
        return false;
      }
      options->settings.exposure = e;
    } else if (arg == "-o" || arg == "--output-dir") {
      if (!take_value(&options->output_dir)) return false;
      // An empty folder stands for "next to each input", so an empty value would pass for the
      // option not being given.
      if (options->output_dir.empty()) {
        *error = "--output-dir needs a folder name";
        return false;
      }
    } else if (arg == "-s" || arg == "--suffix") {
      if (!take_value(&options->suffix)) return false;
      // The suffix becomes part of a file name; a slash would turn it into a path to another
      // folder.
      if (options->suffix.find('/') != std::string::npos) {
        *error = "--suffix cannot contain '/'";
        return false;
      }
      // Set for an empty suffix too, so that --suffix '' keeps the default from being filled in
      // below.
      suffix_given = true;
    } else if (arg == "--in-place") {
      if (!no_value()) return false;
      options->in_place = true;
    } else if (arg == "-q" || arg == "--jpeg-quality") {
      int q = 0;
      if (!take_value(&value)) return false;
      if (!parse_int(value, &q) || q < 1 || q > 100) {
        *error = "--jpeg-quality must be a whole number from 1 to 100, not '" + value + "'";
        return false;
      }
      options->jpeg_quality = q;
    } else if (arg == "--overwrite") {
      if (!no_value()) return false;
      options->overwrite = true;
    } else if (arg == "--via-gimp") {
      if (!no_value()) return false;
      options->via_gimp = true;
    } else if (arg == "--max-megapixels") {
      double m = 0;
      if (!take_value(&value)) return false;
      if (!parse_double(value, &m) || m < 1 || m > 1e6) {
        *error = "--max-megapixels must be a number from 1 to 1000000, not '" + value + "'";
        return false;
      }
      options->max_megapixels = m;
    } else if (arg == "--max-memory") {
      double m = 0;
      if (!take_value(&value)) return false;
      if (!parse_double(value, &m) || m < 16 || m > 1e9) {
        *error = "--max-memory must be a number of MB from 16 to 1000000000, not '" + value + "'";
        return false;
      }
      options->max_memory_mb = m;
    } else if (arg == "-j" || arg == "--jobs") {
      int j = 0;
      if (!take_value(&value)) return false;
      // Zero is refused; it is not a way to ask for the default.
      if (!parse_int(value, &j) || j < 1 || j > 1024) {
        *error = "--jobs must be a whole number from 1 to 1024, not '" + value + "'";
        return false;
      }
      options->jobs = j;
    } else if (arg == "-v" || arg == "--verbose") {
      if (!no_value()) return false;
      options->verbose = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns before the checks for a temperature and files, so --help works alone. Mistakes
      // after it go unseen, but one before it has already failed.
      options->help = true;
      return true;
    } else if (arg == "--version") {
      options->version = true;
      return true;
    } else {
      *error = "unknown option '" + arg + "' (a file whose name starts with '-' goes after '--')";
      return false;
    }
  }

  // Checked ahead of the inputs, so a run without arguments is told about the temperature first.
  if (!options->temperature_given) {
    *error = "--temperature is required: a number from -1 to 1 (positive warms, negative cools)";
    return false;
  }
  if (options->in_place && options->overwrite) {
    *error = "--in-place already replaces the inputs; --overwrite is for other files";
    return false;
  }
  // Tests suffix_given, not the suffix text, so even an empty --suffix is refused along with
  // --in-place.
  if (options->in_place && (suffix_given || !options->output_dir.empty())) {
    *error = "--in-place replaces the inputs; it cannot be combined with --suffix or --output-dir";
    return false;
  }
  // Without a suffix or a folder, a result would get its input's own name, so the default steps
  // in: photo.jpg becomes photo-temperature.jpg. With --output-dir alone the suffix stays as it
  // was.
  if (!options->in_place && !suffix_given && options->output_dir.empty())
    options->suffix = DEFAULT_SUFFIX;
  if (options->inputs.empty()) {
    *error = "no image files given";
    return false;
  }
  return true;
}

// The ranges and defaults here are plain text, apart from the suffix; a change to a limit or
// default has to be made here as well.
std::string batch_usage(const std::string& program) {
  return "Usage: " + program +
         " --temperature T [OPTION]... FILE...\n"
         "Warm or cool image files with the same adjustment as GIMP's quorvant-temperature\n"
         "procedure, several files at once, without starting GIMP. Writes NAME" +
         std::string(DEFAULT_SUFFIX) +
         ".EXT\n"
         "next to each FILE unless told otherwise. No existing file is replaced unless\n"
         "--in-place (the inputs) or --overwrite (other files) is given.\n"
         "\n"
         "  -t, --temperature T    -1 .. 1: positive warms, negative cools (required)\n"
         "  -a, --angle A          1 .. 89 degrees, direction of the shift (default 30)\n"
         "  -e, --exposure E       -50 .. 50 luma levels added (default 0)\n"
         "  -o, --output-dir DIR   write the results into DIR (created if missing)\n"
         "  -s, --suffix SUFFIX    add SUFFIX before the extension (default '" +
         std::string(DEFAULT_SUFFIX) +
         "'\n"
         "                         when there is no --output-dir; '' for none)\n"
         "      --in-place         replace each input with its result\n"
         "      --overwrite        replace existing files where results go\n"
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
         "Results keep the input's format, alpha channel, EXIF, XMP and ICC profile. Gray\n"
         "and indexed images are converted to RGB first; 16-bit and CMYK images are\n"
         "refused. Damaged files are reported and leave no result. A format libvips\n"
         "cannot read (XCF, for instance) goes to GIMP when GIMP is installed.\n"
         "Exit status: 0 when every file was processed, 1 when any failed, 2 for a usage\n"
         "mistake, 128 + N when stopped by signal N (only whole results are left).\n"
         "\n"
         "Examples:\n"
         "  " +
         program +
         " -t 0.3 holiday/*.jpg\n"
         "  " +
         program +
         " -t -0.2 -e 5 -o cooled/ scans/*.png\n"
         "  " +
         program + " -t 0.15 --in-place -- -strange-name-.tif\n";
}
