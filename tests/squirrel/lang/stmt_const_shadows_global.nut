// A constant shadows a global of the same name; :: still reaches the global.
foo <- "global"
const foo = "constant"
print(foo + "\n")   // expect: constant
print(::foo + "\n") // expect: global
getconsttable()["later"] <- 10
print(compilestring("return later * 2")() + "\n") // expect: 20
