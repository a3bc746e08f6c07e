return table.create(2^26, true)
