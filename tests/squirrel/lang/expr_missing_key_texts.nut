// A missing key in an error text: a float with 14 significant digits, other non-numbers by type.
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() ({})[0.1]) // expect: error: the index '0.10000000149012' does not exist
__t(@() ({})[1e20]) // expect: error: the index '1.0000000200409e+20' does not exist
__t(@() ({})[true]) // expect: error: the index 'bool' does not exist
__t(@() ({})[[]]) // expect: error: the index 'array' does not exist
__t(@() ({})[-5]) // expect: error: the index '-5' does not exist
