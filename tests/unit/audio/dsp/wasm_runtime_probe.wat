;; A module that exercises the WebAssembly runtime: memory growth, loads and stores anywhere,
;; and each kind of trap the runtime must deliver.
(module
  (memory (export "memory") 1 4)
  (func (export "grow") (param $pages i32) (result i32)
    local.get $pages
    memory.grow)
  (func (export "size") (result i32)
    memory.size)
  (func (export "load") (param $at i32) (result i32)
    local.get $at
    i32.load)
  ;; The loaded value is dropped: only the access itself can trap.
  (func (export "touch") (param $at i32)
    local.get $at
    i32.load
    drop)
  (func (export "load_far") (param $at i32) (result i32)
    local.get $at
    i32.load offset=4294967292)
  (func (export "store") (param $at i32) (param $value i32)
    local.get $at
    local.get $value
    i32.store)
  (func (export "divide") (param $a i32) (param $b i32) (result i32)
    local.get $a
    local.get $b
    i32.div_s)
  (func (export "fail")
    unreachable)
  ;; Never returns: calls itself until the call depth runs out.
  (func $recurse (export "recurse") (param $n i32) (result i32)
    local.get $n
    i32.const 1
    i32.add
    call $recurse
    i32.const 1
    i32.add))
