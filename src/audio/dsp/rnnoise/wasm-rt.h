/* The runtime our WebAssembly-to-C translations link against: linear memories reserved with guard
 * pages (an out-of-bounds access faults instead of being checked on every load), growth within
 * the reservation, traps that return to the caller of the module, and a call-depth limit so a
 * runaway recursion traps before it overflows the native stack.
 *
 * The translator's output includes this file by this name and uses the wasm_rt_* names below; the
 * macros map them onto our own functions, so a program may also link another runtime (the bench
 * does, for the reference route) without the two colliding. Only what RNNoise's module uses is
 * provided: one 32-bit memory, function tables, no exceptions, no shared memory. */
#ifndef CORVANE_WASM_RT_H
#define CORVANE_WASM_RT_H

#include <setjmp.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)
#define WASM_RT_NO_RETURN __attribute__((noreturn))
#define wasm_rt_memcpy memcpy

/* Loads and stores go unchecked into the reservation; the guard pages catch the rest. */
#define WASM_RT_MEMCHECK_GUARD_PAGES 1
#define WASM_RT_USE_SEGUE 0
#define WASM_RT_SEGUE_FREE_SEGMENT 0
#define WASM_RT_SANITY_CHECKS 0
/* Counting calls costs an increment per call, far cheaper than handling native stack overflow in
 * a signal handler on an alternate stack for every thread that runs a module. RNNoise nests only a
 * few calls deep; a few hundred frames of translated code stay well inside any thread's stack. */
#define WASM_RT_STACK_DEPTH_COUNT 1
#define WASM_RT_MAX_CALL_STACK_DEPTH 400

typedef enum {
  WASM_RT_TRAP_NONE = 0,
  WASM_RT_TRAP_OOB,
  WASM_RT_TRAP_INT_OVERFLOW,
  WASM_RT_TRAP_DIV_BY_ZERO,
  WASM_RT_TRAP_INVALID_CONVERSION,
  WASM_RT_TRAP_UNREACHABLE,
  WASM_RT_TRAP_CALL_INDIRECT,
  WASM_RT_TRAP_UNCAUGHT_EXCEPTION,
  WASM_RT_TRAP_UNALIGNED,
  WASM_RT_TRAP_EXHAUSTION,
  WASM_RT_TRAP_NULL_REF,
} wasm_rt_trap_t;

/* Value types as the translator passes them to a module's function-type lookup. */
typedef enum {
  WASM_RT_I32,
  WASM_RT_I64,
  WASM_RT_F32,
  WASM_RT_F64,
  WASM_RT_V128,
  WASM_RT_FUNCREF,
  WASM_RT_EXTERNREF,
} wasm_rt_type_t;

typedef void (*wasm_rt_function_ptr_t)(void);
/* A function type is identified by a 32-byte digest the translator emits. */
typedef const char* wasm_rt_func_type_t;

struct wasm_rt_tailcallee_t;
typedef void (*wasm_rt_tailcall_fn_t)(void** instance, void* tail_call_stack, struct wasm_rt_tailcallee_t* next);
typedef struct wasm_rt_tailcallee_t {
  wasm_rt_tailcall_fn_t fn;
} wasm_rt_tailcallee_t;

typedef struct {
  wasm_rt_func_type_t func_type;
  wasm_rt_function_ptr_t func;
  wasm_rt_tailcallee_t func_tailcallee;
  void* module_instance;
} wasm_rt_funcref_t;

typedef void* wasm_rt_externref_t;

typedef struct {
  wasm_rt_funcref_t* data;
  uint32_t max_size;
  uint32_t size;
} wasm_rt_funcref_table_t;

typedef struct {
  wasm_rt_externref_t* data;
  uint32_t max_size;
  uint32_t size;
} wasm_rt_externref_table_t;

typedef struct {
  uint8_t* data;      /* start of the reservation; the first `size` bytes are accessible */
  uint64_t pages;     /* current size in pages */
  uint64_t max_pages; /* the module's declared limit */
  uint64_t size;      /* current size in bytes */
  uint32_t page_size;
  bool is64;
  size_t reserved; /* bytes of address space held, guard pages included */
} wasm_rt_memory_t;

static const wasm_rt_funcref_t wasm_rt_funcref_null_value = {NULL, NULL, {NULL}, NULL};
static const wasm_rt_externref_t wasm_rt_externref_null_value = NULL;

#define wasm_rt_init corvane_wasm_init
#define wasm_rt_is_initialized corvane_wasm_is_initialized
#define wasm_rt_trap corvane_wasm_trap
#define wasm_rt_allocate_memory corvane_wasm_allocate_memory
#define wasm_rt_grow_memory corvane_wasm_grow_memory
#define wasm_rt_free_memory corvane_wasm_free_memory
#define wasm_rt_allocate_funcref_table corvane_wasm_allocate_funcref_table
#define wasm_rt_free_funcref_table corvane_wasm_free_funcref_table
#define wasm_rt_allocate_externref_table corvane_wasm_allocate_externref_table
#define wasm_rt_free_externref_table corvane_wasm_free_externref_table
#define wasm_rt_call_stack_depth corvane_wasm_call_depth

/* Prepares the process once (the fault handler for guard pages); safe to call from any thread. */
void corvane_wasm_init(void);
bool corvane_wasm_is_initialized(void);

/* Ends the current guarded call with `code` (see corvane_wasm_call); outside one, reports the trap
 * and aborts, as there is no caller to hand it to. */
WASM_RT_NO_RETURN void corvane_wasm_trap(wasm_rt_trap_t code);
const char* corvane_wasm_trap_name(wasm_rt_trap_t code);

/* Reserves the whole 32-bit range plus its largest offset behind guard pages and makes the first
 * `initial_pages` accessible. A failed reservation traps (the module cannot start without it). */
void corvane_wasm_allocate_memory(wasm_rt_memory_t* mem, uint64_t initial_pages, uint64_t max_pages, bool is64,
                                  uint32_t page_size);
/* Makes `delta` more pages accessible, zeroed. Returns the previous size in pages, or UINT64_MAX
 * (and changes nothing) past the declared limit or when the system refuses. */
uint64_t corvane_wasm_grow_memory(wasm_rt_memory_t* mem, uint64_t delta);
void corvane_wasm_free_memory(wasm_rt_memory_t* mem);

void corvane_wasm_allocate_funcref_table(wasm_rt_funcref_table_t* table, uint32_t elements, uint32_t max_elements);
void corvane_wasm_free_funcref_table(wasm_rt_funcref_table_t* table);
void corvane_wasm_allocate_externref_table(wasm_rt_externref_table_t* table, uint32_t elements, uint32_t max_elements);
void corvane_wasm_free_externref_table(wasm_rt_externref_table_t* table);

/* Depth of translated calls on this thread, kept by the translated code itself. */
extern __thread uint32_t corvane_wasm_call_depth;

/* Runs `body(context)`, which calls into a module whose memory is `mem`, and returns
 * WASM_RT_TRAP_NONE, or the trap that ended it: an explicit one, or a fault inside `mem`'s
 * reservation. After a trap the module's state is whatever the interrupted code left; callers
 * should not run it again. Calls nest; each thread has its own. */
wasm_rt_trap_t corvane_wasm_call(const wasm_rt_memory_t* mem, void (*body)(void*), void* context);

#ifdef __cplusplus
}
#endif

#endif
