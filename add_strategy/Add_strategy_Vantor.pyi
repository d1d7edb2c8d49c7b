# What help(Add_strategy_Vantor) shows, for editors: the built module's
# signatures and docstrings. Importing the module edits the host's settings page.

def add_code_after_line(file_path, code_to_add, target_line) -> None: ...

def add_code_after_two_lines(file_path, code_to_add, target_line) -> None: ...

def add_code_after_three_lines(file_path, code_to_add, target_line) -> None: ...

def delete_blocks_from_html_file(file_path, start_markers) -> None:
    """
    Removes all blocks of code in an HTML file starting with any marker in start_markers
    until the corresponding closing tag.
    
    :param file_path: Path to the HTML file.
    :param start_markers: List of start markers that signify the beginning of a block to remove.
    """

def delete_blocks_from_js_file(file_path, start_markers) -> None:
    """
    Removes all blocks of code in a file starting with any marker in start_markers until the next closing brace.
    
    :param file_path: Path to the JavaScript file.
    :param start_markers: List of start markers that signify the beginning of a block to remove.
    """
