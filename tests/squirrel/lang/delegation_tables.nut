// Tables delegate missing keys to their parent, which can be chained.
Entity <- {}
function Entity::DoStuff() { return _name }
local newentity = { _name = "I'm the new entity" }
newentity.setdelegate(Entity)
print(newentity.DoStuff() + "\n") // expect: I'm the new entity
print((newentity.getdelegate() == Entity) + "\n") // expect: true
local grand = { g = "grand" }
local parent = { p = "parent" }.setdelegate(grand)
local child = { c = "child" }.setdelegate(parent)
print(child.c + child.p + child.g + "\n") // expect: childparentgrand
child.p = "own?"
print(parent.p + "\n") // expect: own?
print(child.rawin("p") + "\n") // expect: false
