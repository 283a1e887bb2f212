// K-means over a histogram rather than the samples themselves: 5 bits a channel leave at most
// 32768 bins however large the sample, each weighed by its count. The first centres are
// chosen as k-means++ would choose them, but taking the bin that is most likely rather than
// drawing one at random, so that nothing about a run but its picture decides the palette.
#include "picture/clusters.h"

#include <stdint.h>

#include <algorithm>

namespace picture {

namespace {

constexpr int kBinBits = 5;
constexpr int kIterations = 12;

struct Bin {
  Lab lab;
  double weight;
};

double Distance2(const Lab& x, const Lab& y) {
  double dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + da * da + db * db;
}

std::vector<Bin> Histogram(const std::vector<Rgb8>& samples) {
  constexpr int kBins = 1 << (3 * kBinBits);
  constexpr int kShift = 8 - kBinBits;
  std::vector<uint32_t> count(kBins, 0);
  std::vector<uint64_t> sums(3 * kBins, 0);
  for (const Rgb8& sample : samples) {
    int bin = (sample.red >> kShift) << (2 * kBinBits) | (sample.green >> kShift) << kBinBits |
              (sample.blue >> kShift);
    ++count[bin];
    sums[3 * bin] += sample.red;
    sums[3 * bin + 1] += sample.green;
    sums[3 * bin + 2] += sample.blue;
  }
  std::vector<Bin> bins;
  for (int bin = 0; bin < kBins; ++bin) {
    if (count[bin] == 0) continue;
    // The bin's mean colour, so that a flat picture's one colour comes through unchanged.
    auto mean = [&](int channel) {
      return static_cast<uint8_t>((sums[3 * bin + channel] + count[bin] / 2) / count[bin]);
    };
    bins.push_back(Bin{ToLab(Rgb8{mean(0), mean(1), mean(2)}), static_cast<double>(count[bin])});
  }
  return bins;
}

}  // namespace

std::vector<Cluster> FindClusters(const std::vector<Rgb8>& samples) {
  std::vector<Bin> bins = Histogram(samples);
  if (bins.empty()) return {};
  // The heaviest bin, then each time the bin that weight times squared distance to the
  // nearest centre favours most; a bin already a centre is at distance 0 and never again.
  std::vector<Lab> centers;
  std::vector<double> nearest(bins.size(), 1e30);
  size_t first = 0;
  for (size_t i = 1; i < bins.size(); ++i) {
    if (bins[i].weight > bins[first].weight) first = i;
  }
  centers.push_back(bins[first].lab);
  while (static_cast<int>(centers.size()) < kClusterCount) {
    size_t best = 0;
    double best_score = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
      nearest[i] = std::min(nearest[i], Distance2(bins[i].lab, centers.back()));
      double score = bins[i].weight * nearest[i];
      if (score > best_score) {
        best_score = score;
        best = i;
      }
    }
    if (best_score <= 0) break;  // fewer colours than clusters: each its own
    centers.push_back(bins[best].lab);
  }
  std::vector<int> owner(bins.size(), 0);
  std::vector<double> weights(centers.size());
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    std::vector<Lab> sums(centers.size(), Lab{0, 0, 0});
    std::fill(weights.begin(), weights.end(), 0.0);
    for (size_t i = 0; i < bins.size(); ++i) {
      int best = 0;
      double best_distance = Distance2(bins[i].lab, centers[0]);
      for (size_t c = 1; c < centers.size(); ++c) {
        double distance = Distance2(bins[i].lab, centers[c]);
        if (distance < best_distance) {
          best_distance = distance;
          best = static_cast<int>(c);
        }
      }
      owner[i] = best;
      double w = bins[i].weight;
      sums[best].l += w * bins[i].lab.l;
      sums[best].a += w * bins[i].lab.a;
      sums[best].b += w * bins[i].lab.b;
      weights[best] += w;
    }
    for (size_t c = 0; c < centers.size(); ++c) {
      if (weights[c] > 0) {
        centers[c] = Lab{sums[c].l / weights[c], sums[c].a / weights[c], sums[c].b / weights[c]};
      }
    }
  }
  double total = 0;
  for (const Bin& bin : bins) total += bin.weight;
  std::vector<Cluster> clusters;
  for (size_t c = 0; c < centers.size(); ++c) {
    if (weights[c] > 0) clusters.push_back(Cluster{centers[c], weights[c] / total});
  }
  // Largest first; equal shares keep the order they were found in.
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const Cluster& x, const Cluster& y) { return x.share > y.share; });
  return clusters;
}

}  // namespace picture
