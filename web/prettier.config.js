// The front end's layout, close to how it was written by hand: double quotes, semicolons, lines up
// to 120 columns.
export default {
  printWidth: 120,
};
