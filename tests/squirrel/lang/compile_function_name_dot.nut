// Function statements name their function with '::' only. // expect compile error: line = (2) column = (12) : error expected '('
function a.b() {}
