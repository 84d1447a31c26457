// format_io
