// _inherited runs on the base when a class extends it; _newmember receives declarations.
class Base {
    function _inherited(attributes) { ::print("inherited\n") }
}
class Child extends Base {} // expect: inherited
class Collect {
    static members = []
    function _newmember(index, value, attributes, isstatic) {
        members.append(index + (isstatic ? "(static)" : ""))
    }
}
class Target extends Collect {
    a = 1
    static b = 2
    function c() {}
}
foreach (m in Collect.members) print(m + " ")
print("\n") // expect: a b(static) c 
print(Target.rawin("a") + "\n") // expect: false
