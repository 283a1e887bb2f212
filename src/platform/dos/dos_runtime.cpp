// What the compiler expects of a C++ runtime, for a freestanding program that has none: the
// block operations GCC emits for structure copies and zeroing, and the hooks of static objects.
// Built with -fno-tree-loop-distribute-patterns so these loops never become calls to themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// DS and ES both hold the program's segment, so the string instructions copy within it.
void* memcpy(void* destination, const void* source, size_t count) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  if (d < s) {
    while (count-- > 0) *d++ = *s++;
  } else {
    while (count-- > 0) d[count] = s[count];
  }
  return destination;
}

int memcmp(const void* left, const void* right, size_t count) {
  const uint8_t* l = static_cast<const uint8_t*>(left);
  const uint8_t* r = static_cast<const uint8_t*>(right);
  for (size_t i = 0; i < count; ++i) {
    if (l[i] != r[i]) return l[i] < r[i] ? -1 : 1;
  }
  return 0;
}

// A program that ends with int 21h AH=4Ch destroys nothing: destructors are never registered.
void* __dso_handle;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

// Only reachable through a broken object; end the program rather than run on.
void __cxa_pure_virtual() { asm volatile("movw $0x4CFF, %%ax\n\tint $0x21" : : : "ax"); }

}  // extern "C"
