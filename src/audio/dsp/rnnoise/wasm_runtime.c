/* The runtime behind wasm-rt.h. Traps unwind with siglongjmp to the innermost guarded call on the
 * thread; a fault lands here only when it hits the reservation of the memory that call runs on,
 * every other fault goes on to whatever handled it before (the default crash, a sanitizer). */
#define _GNU_SOURCE
#include "wasm-rt.h"

#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>

__thread uint32_t corvane_wasm_call_depth;

enum {
  wasm_page = 65536,
  /* A 32-bit address plus a 32-bit constant offset reaches just under 8 GiB; the extra page covers
   * the widest (16-byte) access starting at the last byte. */
  max_32bit_pages = 65536,
};
static const size_t reservation_bytes = ((size_t)8 << 30) + wasm_page;

typedef struct guarded_call {
  sigjmp_buf resume;
  const wasm_rt_memory_t* mem;
  struct guarded_call* outer;
  uint32_t depth;
  volatile wasm_rt_trap_t trap;
} guarded_call;

static __thread guarded_call* innermost_call;

static pthread_once_t init_once = PTHREAD_ONCE_INIT;
static atomic_bool initialized;
static struct sigaction earlier_segv;

static bool in_reservation(const wasm_rt_memory_t* mem, const void* address) {
  if (mem == NULL || mem->data == NULL) return false;
  const uintptr_t at = (uintptr_t)address;
  const uintptr_t base = (uintptr_t)mem->data;
  return at >= base && at - base < mem->reserved;
}

WASM_RT_NO_RETURN static void unwind(guarded_call* call, wasm_rt_trap_t code) {
  call->trap = code;
  siglongjmp(call->resume, 1);
}

static void on_segv(int sig, siginfo_t* info, void* ucontext) {
  guarded_call* call = innermost_call;
  if (call != NULL && in_reservation(call->mem, info->si_addr)) unwind(call, WASM_RT_TRAP_OOB);

  if ((earlier_segv.sa_flags & SA_SIGINFO) != 0 && earlier_segv.sa_sigaction != NULL) {
    earlier_segv.sa_sigaction(sig, info, ucontext);
  } else if (earlier_segv.sa_handler == SIG_DFL || earlier_segv.sa_handler == SIG_IGN) {
    /* Returning repeats the faulting access, which now ends the process as it would have. */
    signal(sig, SIG_DFL);
  } else {
    earlier_segv.sa_handler(sig);
  }
}

static void install(void) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = on_segv;
  /* SA_NODEFER: the handler leaves by siglongjmp, and the signal must not stay blocked after it. */
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGSEGV, &action, &earlier_segv) != 0) {
    perror("WebAssembly runtime: install the guard-page handler");
    abort();
  }
  atomic_store(&initialized, true);
}

void corvane_wasm_init(void) { pthread_once(&init_once, install); }

bool corvane_wasm_is_initialized(void) { return atomic_load(&initialized); }

const char* corvane_wasm_trap_name(wasm_rt_trap_t code) {
  switch (code) {
    case WASM_RT_TRAP_NONE: return "no trap";
    case WASM_RT_TRAP_OOB: return "out-of-bounds access";
    case WASM_RT_TRAP_INT_OVERFLOW: return "integer overflow";
    case WASM_RT_TRAP_DIV_BY_ZERO: return "division by zero";
    case WASM_RT_TRAP_INVALID_CONVERSION: return "invalid conversion to integer";
    case WASM_RT_TRAP_UNREACHABLE: return "unreachable executed";
    case WASM_RT_TRAP_CALL_INDIRECT: return "invalid indirect call";
    case WASM_RT_TRAP_UNCAUGHT_EXCEPTION: return "uncaught exception";
    case WASM_RT_TRAP_UNALIGNED: return "unaligned atomic access";
    case WASM_RT_TRAP_EXHAUSTION: return "call stack or memory exhausted";
    case WASM_RT_TRAP_NULL_REF: return "null reference";
  }
  return "unknown trap";
}

void corvane_wasm_trap(wasm_rt_trap_t code) {
  guarded_call* call = innermost_call;
  if (call == NULL) {
    fprintf(stderr, "WebAssembly module trapped outside a guarded call: %s\n", corvane_wasm_trap_name(code));
    abort();
  }
  unwind(call, code);
}

wasm_rt_trap_t corvane_wasm_call(const wasm_rt_memory_t* mem, void (*body)(void*), void* context) {
  guarded_call call;
  call.mem = mem;
  call.outer = innermost_call;
  call.depth = corvane_wasm_call_depth;
  call.trap = WASM_RT_TRAP_NONE;
  innermost_call = &call;
  if (sigsetjmp(call.resume, 0) == 0) body(context);
  innermost_call = call.outer;
  /* A trap skips the epilogues that would have counted the unwound calls back down. */
  corvane_wasm_call_depth = call.depth;
  return call.trap;
}

void corvane_wasm_allocate_memory(wasm_rt_memory_t* mem, uint64_t initial_pages, uint64_t max_pages, bool is64,
                                  uint32_t page_size) {
  memset(mem, 0, sizeof *mem);
  if (is64 || page_size != wasm_page || initial_pages > max_pages || max_pages > max_32bit_pages) {
    corvane_wasm_trap(WASM_RT_TRAP_EXHAUSTION);
  }
  void* base = mmap(NULL, reservation_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) corvane_wasm_trap(WASM_RT_TRAP_EXHAUSTION);
  const size_t initial_bytes = (size_t)initial_pages * wasm_page;
  if (initial_bytes != 0 && mprotect(base, initial_bytes, PROT_READ | PROT_WRITE) != 0) {
    munmap(base, reservation_bytes);
    corvane_wasm_trap(WASM_RT_TRAP_EXHAUSTION);
  }
  mem->data = base;
  mem->reserved = reservation_bytes;
  mem->pages = initial_pages;
  mem->max_pages = max_pages;
  mem->size = initial_bytes;
  mem->page_size = page_size;
}

uint64_t corvane_wasm_grow_memory(wasm_rt_memory_t* mem, uint64_t delta) {
  const uint64_t before = mem->pages;
  if (delta == 0) return before;
  if (mem->data == NULL || delta > mem->max_pages - before) return UINT64_MAX;
  const uint64_t new_size = (before + delta) * mem->page_size;
  /* Pages never opened before are still the kernel's zero pages, as the new memory must be. */
  if (mprotect(mem->data + mem->size, (size_t)(new_size - mem->size), PROT_READ | PROT_WRITE) != 0) {
    return UINT64_MAX;
  }
  mem->pages = before + delta;
  mem->size = new_size;
  return before;
}

void corvane_wasm_free_memory(wasm_rt_memory_t* mem) {
  if (mem->data != NULL) munmap(mem->data, mem->reserved);
  memset(mem, 0, sizeof *mem);
}

void corvane_wasm_allocate_funcref_table(wasm_rt_funcref_table_t* table, uint32_t elements, uint32_t max_elements) {
  table->data = NULL;
  table->size = 0;
  table->max_size = max_elements;
  if (elements == 0) return;
  table->data = calloc(elements, sizeof *table->data);
  if (table->data == NULL) corvane_wasm_trap(WASM_RT_TRAP_EXHAUSTION);
  for (uint32_t i = 0; i < elements; ++i) table->data[i] = wasm_rt_funcref_null_value;
  table->size = elements;
}

void corvane_wasm_free_funcref_table(wasm_rt_funcref_table_t* table) {
  free(table->data);
  table->data = NULL;
  table->size = 0;
}

void corvane_wasm_allocate_externref_table(wasm_rt_externref_table_t* table, uint32_t elements, uint32_t max_elements) {
  table->data = NULL;
  table->size = 0;
  table->max_size = max_elements;
  if (elements == 0) return;
  table->data = calloc(elements, sizeof *table->data);
  if (table->data == NULL) corvane_wasm_trap(WASM_RT_TRAP_EXHAUSTION);
  table->size = elements;
}

void corvane_wasm_free_externref_table(wasm_rt_externref_table_t* table) {
  free(table->data);
  table->data = NULL;
  table->size = 0;
}
