// The queue of OpenGL names waiting for the drawing thread.
#include "compat/d3d9/gl_garbage.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace compat {
namespace {

// Both queues are guarded by `lock`, because names are queued on threads without the context while
// CollectGlGarbage drains them on the drawing thread.
struct Garbage {
  std::mutex lock;
  std::vector<GLuint> textures;
  std::vector<GLuint> renderbuffers;
};

Garbage& TheGarbage() {
  static Garbage* garbage = new Garbage;  // outlives static destructors that release textures
  return *garbage;
}

// Starts at 1. Each NewGlGeneration moves it on, so a name tagged with an earlier value no longer
// matches and is refused by the queue functions.
std::atomic<std::uint64_t> g_Generation{1};

}  // namespace

std::uint64_t GlGeneration() { return g_Generation; }

// The counter moves first and then both queues are emptied. Names queued under the old context
// must never reach glDelete* on the new one, where they could belong to other objects.
void NewGlGeneration() {
  ++g_Generation;
  Garbage& g = TheGarbage();
  std::lock_guard<std::mutex> guard(g.lock);
  g.textures.clear();
  g.renderbuffers.clear();
}

void QueueGlTextureDelete(GLuint name, std::uint64_t generation) {
  // Name 0 is ignored, and so is any name of an older generation. Example: a texture made under
  // generation 1 and released after the counter reached 2 is dropped here.
  if (!name || generation != g_Generation) return;
  Garbage& g = TheGarbage();
  std::lock_guard<std::mutex> guard(g.lock);
  g.textures.push_back(name);
}

void QueueGlRenderbufferDelete(GLuint name, std::uint64_t generation) {
  if (!name || generation != g_Generation) return;
  Garbage& g = TheGarbage();
  std::lock_guard<std::mutex> guard(g.lock);
  g.renderbuffers.push_back(name);
}

void CollectGlGarbage() {
  Garbage& g = TheGarbage();
  std::vector<GLuint> textures, renderbuffers;
  {
    std::lock_guard<std::mutex> guard(g.lock);
    // The queues are swapped out under the lock and deleted outside it, so other threads can keep
    // queuing while the GL calls run.
    textures.swap(g.textures);
    renderbuffers.swap(g.renderbuffers);
  }
  if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  if (!renderbuffers.empty()) glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
}

}  // namespace compat
