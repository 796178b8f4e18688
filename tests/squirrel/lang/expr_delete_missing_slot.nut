// Deleting a slot that does not exist is an error.
local a = {}
delete a.nothere
// expect runtime error: the index 'nothere' does not exist
