// _nexti makes an instance iterable with foreach; values are the members it names.
class Picked {
    a = "A"; b = "B"; c = "C"
    order = ["a", "c"]
    function _nexti(prev) {
        local i = prev == null ? 0 : order.find(prev) + 1
        return i < order.len() ? order[i] : null
    }
}
foreach (k, v in Picked()) print(k + "=" + v + " ")
print("\n") // expect: a=A c=C 
