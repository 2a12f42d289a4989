// Checks screenshots of the end-to-end runs. Commands (exit status 0 when the check holds):
//   bmp_check info FILE                         prints size, mean colour and lit share
//   bmp_check distinct FILE...                  each picture is lit and differs from the one before
//   bmp_check half LARGE SMALL TOLERANCE        SMALL is LARGE at half size, mean error <= TOLERANCE
//   bmp_check colour FILE X Y W H R G B DIST SHARE
//       at least SHARE (0..1) of the pixels of the rectangle lie within DIST of colour R G B
//   bmp_check dominant FILE X Y W H CHANNEL MARGIN MIN MAX
//       the share of the rectangle's pixels whose CHANNEL (r, g or b) exceeds both other
//       channels by more than MARGIN lies within MIN..MAX (sky is blue, grass green)
#include "bmp_image.h"

namespace {

using bmp::Image;
using bmp::LitShare;
using bmp::Load;
using bmp::MeanDifference;

int Info(const std::string& path) {
  Image image;
  if (!Load(path, image)) return 2;
  double mean[3] = {};
  for (size_t i = 0; i < image.rgb.size(); ++i) mean[i % 3] += image.rgb[i];
  for (double& m : mean) m /= image.rgb.size() / 3;
  printf("%s: %dx%d mean %.1f %.1f %.1f lit %.3f\n", path.c_str(), image.width, image.height,
         mean[0], mean[1], mean[2], LitShare(image));
  return 0;
}

int Distinct(int count, char** paths) {
  int failures = 0;
  Image previous;
  for (int i = 0; i < count; ++i) {
    Image image;
    if (!Load(paths[i], image)) return 2;
    double lit = LitShare(image);
    if (lit < 0.02) {
      fprintf(stderr, "%s is black (lit share %.4f)\n", paths[i], lit);
      ++failures;
    }
    if (i > 0 && image.width == previous.width && image.height == previous.height) {
      double diff = MeanDifference(image, previous);
      if (diff < 2.0) {
        fprintf(stderr, "%s shows the same picture as %s (mean difference %.2f)\n", paths[i],
                paths[i - 1], diff);
        ++failures;
      }
    }
    previous = std::move(image);
  }
  return failures ? 1 : 0;
}

int Half(const char* largePath, const char* smallPath, double tolerance) {
  Image large, small;
  if (!Load(largePath, large) || !Load(smallPath, small)) return 2;
  if (small.width * 2 != large.width || small.height * 2 != large.height) {
    fprintf(stderr, "%s is %dx%d, not half of %s (%dx%d)\n", smallPath, small.width, small.height,
            largePath, large.width, large.height);
    return 1;
  }
  Image reduced = small;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = large.At(2 * x, 2 * y)[c] + large.At(2 * x + 1, 2 * y)[c] +
                  large.At(2 * x, 2 * y + 1)[c] + large.At(2 * x + 1, 2 * y + 1)[c];
        reduced.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
            static_cast<uint8_t>(sum / 4);
      }
    }
  }
  double diff = MeanDifference(reduced, small);
  printf("%s vs %s: mean difference %.2f\n", largePath, smallPath, diff);
  if (diff > tolerance) {
    fprintf(stderr, "%s differs from %s at half size (%.2f > %.2f)\n", smallPath, largePath, diff,
            tolerance);
    return 1;
  }
  return 0;
}

// The rectangle X Y W H of a command's arguments a[1..4]; false when it leaves the picture.
bool ReadRect(char** a, const Image& image, int& x0, int& y0, int& w, int& h) {
  x0 = atoi(a[1]), y0 = atoi(a[2]), w = atoi(a[3]), h = atoi(a[4]);
  if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > image.width || y0 + h > image.height) {
    fprintf(stderr, "%s: rectangle outside the picture\n", a[0]);
    return false;
  }
  return true;
}

int Colour(char** a) {
  Image image;
  int x0, y0, w, h;
  if (!Load(a[0], image) || !ReadRect(a, image, x0, y0, w, h)) return 2;
  double dist = atof(a[8]), share = atof(a[9]);
  double got = bmp::ShareNear(image, x0, y0, w, h, atoi(a[5]), atoi(a[6]), atoi(a[7]), dist);
  if (got < share) {
    fprintf(stderr, "%s: %.3f of (%d,%d %dx%d) near %s,%s,%s, wanted %.3f\n", a[0], got, x0, y0, w,
            h, a[5], a[6], a[7], share);
    return 1;
  }
  return 0;
}

int Dominant(char** a) {
  Image image;
  int x0, y0, w, h;
  if (!Load(a[0], image) || !ReadRect(a, image, x0, y0, w, h)) return 2;
  const std::string channel = a[5];
  const int c = channel == "r" ? 0 : channel == "g" ? 1 : channel == "b" ? 2 : -1;
  if (c < 0) {
    fprintf(stderr, "%s: channel %s is none of r, g, b\n", a[0], a[5]);
    return 2;
  }
  const int margin = atoi(a[6]);
  const double least = atof(a[7]), most = atof(a[8]);
  const double got = bmp::DominantShare(image, x0, y0, w, h, c, margin);
  printf("%s: %.3f of (%d,%d %dx%d) %s-dominant\n", a[0], got, x0, y0, w, h, a[5]);
  if (got < least || got > most) {
    fprintf(stderr, "%s: %.3f of (%d,%d %dx%d) %s-dominant, wanted %.3f..%.3f\n", a[0], got, x0, y0, w, h, a[5],
            least, most);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "info" && argc == 3) return Info(argv[2]);
  if (command == "distinct" && argc >= 3) return Distinct(argc - 2, argv + 2);
  if (command == "half" && argc == 5) return Half(argv[2], argv[3], atof(argv[4]));
  if (command == "colour" && argc == 12) return Colour(argv + 2);
  if (command == "dominant" && argc == 11) return Dominant(argv + 2);
  fprintf(stderr, "usage: bmp_check info|distinct|half|colour|dominant ...\n");
  return 2;
}
