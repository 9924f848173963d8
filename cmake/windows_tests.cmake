enable_testing()
# placeholder
