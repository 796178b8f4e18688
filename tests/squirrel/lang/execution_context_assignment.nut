// An unqualified name is looked up in locals, then 'this', then the closure's root table.
foo <- "root"
function test() { foo = 10 }
local env = { foo = "env" }
test.call(env)
print(env.foo + " " + ::foo + "\n") // expect: 10 root
test.call({})
print(::foo + "\n") // expect: 10
function reader() { return bar }
bar <- "from root"
print(reader.call({ bar = "from this" }) + " " + reader.call({}) + "\n") // expect: from this from root
