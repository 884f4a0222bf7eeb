# Two entry points; the work is done by the scripts and CMake.
.PHONY: run test test-sanitize
run:
	scripts/run.sh
test:
	scripts/test.sh
test-sanitize:
	scripts/test.sh sanitize
