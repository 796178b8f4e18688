// An error inside a generator driven by foreach: the loop's index and iterator show this pass's
// index, and integers in the report show their low 32 bits (as Squirrel 3.1 prints them).
local big = 4294967294
local gw = (function() { local gl = 5; yield 1; yield 2 })()
foreach (x in gw) { if (x == 2) big.nothere() }
// expect stderr: [@ITERATOR@] 1
// expect stderr: [x] 2
// expect stderr: [@INDEX@] 1
// expect stderr: [big] -2
// expect runtime error: the index 'nothere' does not exist
