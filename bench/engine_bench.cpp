// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the pixel engine against the straightforward reference, over
// random bytes, a real photo decoded by GIMP and a flat grey, RGB and RGBA,
// for a grid of settings. Prints Google Benchmark's table, then Mpx/s and the
// ratio to the reference measured in the same run, cell by cell.
//
// The photo comes from QUORVANT_BENCH_PHOTO=path:width:height:bpp (raw bytes
// as GIMP's raw export writes them); bench/run.sh makes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "color/band_pipeline.h"
#include "color/engine/engine.h"
#include "color/neutral.h"
#include "color/parallel.h"
#include "color/precise.h"

namespace {

struct Image {
  std::string name;
  int bpp;
  std::vector<uint8_t> bytes;
  size_t pixels() const { return bytes.size() / bpp; }
};

constexpr size_t SIDE = 512;

std::vector<uint8_t> to_bpp(const std::vector<uint8_t>& rgba, int bpp) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    for (int c = 0; c < bpp; ++c) out.push_back(rgba[i + c]);
  return out;
}

std::vector<Image> make_images() {
  std::vector<uint8_t> random(SIDE * SIDE * 4), grey(SIDE * SIDE * 4, 128);
  std::mt19937 generator(1);
  for (auto& b : random) b = uint8_t(generator());
  std::vector<std::pair<std::string, std::vector<uint8_t>>> sources = {{"random", random},
                                                                       {"grey", grey}};
  if (const char* photo = std::getenv("QUORVANT_BENCH_PHOTO")) {
    std::string path, field;
    int width = 0, height = 0, bpp = 0;
    std::istringstream in(photo);
    std::getline(in, path, ':');
    std::getline(in, field, ':'), width = std::atoi(field.c_str());
    std::getline(in, field, ':'), height = std::atoi(field.c_str());
    std::getline(in, field, ':'), bpp = std::atoi(field.c_str());
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(file)), {});
    if (width > 0 && height > 0 && (bpp == 3 || bpp == 4) &&
        raw.size() == size_t(width) * height * bpp) {
      std::vector<uint8_t> rgba;
      for (size_t i = 0; i < raw.size(); i += bpp) {
        rgba.insert(rgba.end(), raw.begin() + i, raw.begin() + i + 3);
        rgba.push_back(bpp == 4 ? raw[i + 3] : 255);
      }
      sources.push_back({"photo", rgba});
    } else {
      std::fprintf(stderr, "QUORVANT_BENCH_PHOTO does not describe a raw image; no photo cells\n");
    }
  }
  std::vector<Image> images;
  for (const auto& [name, rgba] : sources)
    for (int bpp : {3, 4}) images.push_back({name, bpp, to_bpp(rgba, bpp)});
  return images;
}

const std::vector<Image>& images() {
  static const std::vector<Image> all = make_images();
  return all;
}

void run(benchmark::State& state, const Image& image, TemperatureVals settings, EnginePath path) {
  force_engine_path(path);
  std::vector<uint8_t> out(image.bytes.size());
  for (auto _ : state) {
    // Preparing belongs to the cost: the plug-in does it for every rectangle.
    const auto prepared = prepare_settings(settings);
    process_prepared(*prepared, image.bytes.data(), out.data(), image.pixels(), image.bpp);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(image.pixels()));
  force_engine_path(EnginePath::Automatic);
}

// 600 x 400 of the photo (or random bytes, without one).
const Image& preview_image() {
  static const Image preview = [] {
    const Image& source = images().size() > 4 ? images()[4] : images()[0];
    return Image{
        "preview", source.bpp,
        std::vector<uint8_t>(source.bytes.begin(), source.bytes.begin() + 600 * 400 * source.bpp)};
  }();
  return preview;
}

// The preview's redraw: prepare, then the visible rectangle, on one thread
// or split over the pool.
void run_preview(benchmark::State& state, TemperatureVals settings, WorkerPool* pool) {
  const Image& image = preview_image();
  std::vector<uint8_t> out(image.bytes.size());
  const size_t pixels = image.pixels();
  for (auto _ : state) {
    const PreparedPtr prepared =
        pool ? prepare_on_pool(settings, *pool) : prepare_settings(settings);
    if (pool)
      adjust_in_parallel(*prepared, image.bytes.data(), out.data(), pixels, image.bpp, *pool);
    else
      process_prepared(*prepared, image.bytes.data(), out.data(), pixels, image.bpp);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
}

// The automatic estimate of a 24 MP image's cast ("estimate") against the
// adjustment of the same image on one thread ("reference"), so that the
// ratio column says how many estimates fit in one adjustment.
void run_estimate(benchmark::State& state, bool estimate) {
  static const std::vector<uint8_t> photo = [] {
    std::vector<uint8_t> bytes(size_t(6000) * 4000 * 3);
    std::mt19937 generator(2);
    for (auto& b : bytes) b = uint8_t(generator());
    return bytes;
  }();
  std::vector<uint8_t> out(estimate ? 0 : photo.size());
  const PreparedPtr prepared = prepare_settings({0.37, 30, 0});
  for (auto _ : state) {
    if (estimate)
      benchmark::DoNotOptimize(estimate_cast(photo.data(), 6000, 4000, 3));
    else
      process_prepared(*prepared, photo.data(), out.data(), photo.size() / 3, 3);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(photo.size() / 3));
}

// The precise form on one thread against the exact 8-bit kernels on the
// same pixels (a random 512 x 512 RGBA image, as floats on 0..1 and as
// 16-bit words), preparing included.
void run_precise(benchmark::State& state, const PreciseFormat& format, EnginePath path) {
  const Image& source = images()[1];  // random, RGBA
  std::vector<float> floats;
  std::vector<uint16_t> words;
  for (const uint8_t b : source.bytes) {
    floats.push_back(float(b) / 255.0f);
    words.push_back(uint16_t(b * 257));
  }
  force_engine_path(path);
  std::vector<uint8_t> out(source.pixels() * format.bytes_per_pixel());
  const void* in = format.samples == PreciseSamples::Float ? static_cast<const void*>(floats.data())
                                                           : static_cast<const void*>(words.data());
  for (auto _ : state) {
    process_precise(prepare_precise({0.37, 30, 7}), format, in, out.data(), source.pixels());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(source.pixels()));
  force_engine_path(EnginePath::Automatic);
}

struct Cell {
  std::map<std::string, double> mpx;  // by path
};

// Collects items per second by cell and path to print the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  std::map<std::string, Cell> cells;
  std::vector<std::string> order;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      const size_t option = name.find("/min_time:");
      if (option != std::string::npos) name.erase(option);
      const size_t slash = name.rfind('/');
      const std::string cell = name.substr(0, slash), path = name.substr(slash + 1);
      if (!cells.count(cell)) order.push_back(cell);
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end()) cells[cell].mpx[path] = items->second / 1e6;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<EnginePath> paths = {EnginePath::Reference, EnginePath::Baseline,
                                         EnginePath::Avx2, EnginePath::Portable};
  for (const Image& image : images())
    for (double t : {0.0, 0.04, 0.23, -0.58, 1.0})
      for (int a : {30, 64})
        for (int e : {0, 7})
          for (EnginePath path : paths) {
            if (!engine_path_available(path)) continue;
            char name[128];
            std::snprintf(name, sizeof name, "%s%d/t=%g/a=%d/e=%d/%s", image.name.c_str(),
                          image.bpp == 3 ? 3 : 4, t, a, e, engine_path_name(path));
            benchmark::RegisterBenchmark(name,
                                         [&image, t, a, e, path](benchmark::State& s) {
                                           run(s, image, {t, a, e}, path);
                                         })
                ->MinTime(0.05)
                ->Unit(benchmark::kMillisecond);
          }
  // The preview: a 600 x 400 redraw of the photo (or random bytes), preparing
  // included, at the four settings of the GIMP benchmark, on one thread and
  // on the pool the plug-in's preview uses.
  static WorkerPool pool(default_thread_count());
  const TemperatureVals preview_settings[] = {
      {0.37, 30, 0}, {0.0, 30, 0}, {0.04, 30, 0}, {-0.58, 64, 0}};
  for (const TemperatureVals& v : preview_settings)
    for (WorkerPool* with : {static_cast<WorkerPool*>(nullptr), &pool}) {
      char name[128];
      std::snprintf(name, sizeof name, "preview600x400/t=%g/a=%d/%s", v.temperature, v.angle,
                    with ? "pool" : "reference");
      // "reference" here is the one-thread redraw, so the ratio column is
      // the pool's speed-up.
      benchmark::RegisterBenchmark(name,
                                   [v, with](benchmark::State& s) { run_preview(s, v, with); })
          ->MinTime(0.2)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }

  for (bool estimate : {false, true})
    benchmark::RegisterBenchmark(estimate ? "cast24MP/estimate" : "cast24MP/reference",
                                 [estimate](benchmark::State& s) { run_estimate(s, estimate); })
        ->MinTime(0.2)
        ->Unit(benchmark::kMillisecond);

  // The precise form beside the exact kernels: ns a pixel on one thread.
  const struct {
    const char* name;
    PreciseFormat format;
  } precise_layouts[] = {
      {"float4-open", {PreciseSamples::Float, 4, PreciseRange::Open}},
      {"float4-clamped", {PreciseSamples::Float, 4, PreciseRange::Clamped}},
      {"float3-open", {PreciseSamples::Float, 3, PreciseRange::Open}},
      {"float3-clamped", {PreciseSamples::Float, 3, PreciseRange::Clamped}},
      {"u16x4", {PreciseSamples::U16, 4, PreciseRange::Clamped}},
      // What GIMP's 16-bit layers without alpha take, a JPEG's among them.
      {"u16x3", {PreciseSamples::U16, 3, PreciseRange::Clamped}},
  };
  for (const auto& layout : precise_layouts)
    for (EnginePath path : {EnginePath::Baseline, EnginePath::Avx2}) {
      if (!engine_path_available(path)) continue;
      const std::string name = std::string("precise/") + layout.name + "/" + engine_path_name(path);
      const PreciseFormat format = layout.format;
      benchmark::RegisterBenchmark(name.c_str(), [format, path](benchmark::State& s) {
        run_precise(s, format, path);
      })->MinTime(0.1);
    }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // ns a pixel: the exact kernels on the random RGBA image at the precise
  // cells' setting's neighbour (t=0.23, a=30, e=7), and the precise form.
  std::printf("\n%-28s %10s %10s\n", "ns a pixel, one thread", "baseline", "avx2");
  const auto ns = [&](const std::string& cell, const char* path) {
    const auto found = reporter.cells.find(cell);
    if (found == reporter.cells.end() || !found->second.mpx.count(path)) return 0.0;
    return 1e3 / found->second.mpx.at(path);
  };
  std::printf("%-28s %10.2f %10.2f\n", "exact 8-bit RGBA",
              ns("random4/t=0.23/a=30/e=7", "baseline"), ns("random4/t=0.23/a=30/e=7", "avx2"));
  for (const auto& layout : precise_layouts)
    std::printf("%-28s %10.2f %10.2f\n", (std::string("precise ") + layout.name).c_str(),
                ns(std::string("precise/") + layout.name, "baseline"),
                ns(std::string("precise/") + layout.name, "avx2"));

  // Columns: the fast paths against the reference, and for the preview the
  // pool against one thread.
  std::vector<std::string> columns;
  for (size_t p = 1; p < paths.size(); ++p)
    if (engine_path_available(paths[p])) columns.push_back(engine_path_name(paths[p]));
  columns.push_back("pool");
  columns.push_back("estimate");
  std::printf("\n%-34s %10s", "cell (Mpx/s)", "reference");
  for (const std::string& name : columns) std::printf(" %10s %7s", name.c_str(), "ratio");
  std::printf("\n");
  std::map<std::string, std::vector<double>> ratios;
  for (const std::string& cell : reporter.order) {
    const Cell& c = reporter.cells[cell];
    const auto ref = c.mpx.find("reference");
    if (ref == c.mpx.end()) continue;
    std::printf("%-34s %10.1f", cell.c_str(), ref->second);
    for (const std::string& name : columns) {
      const auto found = c.mpx.find(name);
      if (found == c.mpx.end()) {
        if (name != "pool") std::printf(" %10s %7s", "", "");
        continue;
      }
      const double ratio = found->second / ref->second;
      ratios[name].push_back(ratio);
      std::printf(" %10.1f %6.2fx", found->second, ratio);
    }
    std::printf("\n");
  }
  for (auto& [name, list] : ratios) {
    std::sort(list.begin(), list.end());
    std::printf("%-10s ratio to %s: median %.2fx, worst %.2fx, best %.2fx over %zu cells\n",
                name.c_str(), name == "pool" ? "one thread (preview)" : "reference",
                list[list.size() / 2], list.front(), list.back(), list.size());
  }
  benchmark::Shutdown();
}
