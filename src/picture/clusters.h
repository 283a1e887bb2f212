// A picture's colours as a few clusters in OKLab, each with its share of the picture: what
// the palette's roles are chosen from. The same samples always give the same clusters.
#pragma once

#include <vector>

#include "picture/oklab.h"

namespace picture {

struct Cluster {
  Lab center;
  double share;  // of the samples, 0..1; the clusters' shares add up to 1
};

constexpr int kClusterCount = 16;

// At most kClusterCount clusters of `samples`, the largest first; none for no samples.
std::vector<Cluster> FindClusters(const std::vector<Rgb8>& samples);

}  // namespace picture
