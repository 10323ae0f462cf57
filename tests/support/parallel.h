// SPDX-License-Identifier: GPL-3.0-or-later
// Runs body(begin, end) over [0, count) split across all cores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

template <typename Body>
void in_parallel(size_t count, Body body) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([=] { body(count * w / threads, count * (w + 1) / threads); });
  for (auto& worker : workers) worker.join();
}
