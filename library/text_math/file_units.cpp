// file_units
