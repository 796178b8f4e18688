// Attributes on classes and members.
class Foo </ test = "I'm a class level attribute" /> {
    </ test = "freakin attribute" />
    function PrintTesty() {}
    </ flippy = 10, second = [1, 2, 3] />
    testy = null
    plain = 1
}
print(Foo.getattributes(null).test + "\n")        // expect: I'm a class level attribute
print(Foo.getattributes("PrintTesty").test + "\n") // expect: freakin attribute
print(Foo.getattributes("testy").flippy + "\n")    // expect: 10
print(typeof Foo.getattributes("testy").second + "\n") // expect: array
print(Foo.getattributes("plain") + "\n")           // expect: (null : 0x(nil))
Foo.setattributes("plain", { added = true })
print(Foo.getattributes("plain").added + "\n")     // expect: true
// commas between attributes may be left out, as between table slots
class Bare </ a = 1 b = "two" /> { </ c = 3 "d" : 4 /> m = 0 }
print(Bare.getattributes(null).b + Bare.getattributes("m").d + "\n") // expect: two4
