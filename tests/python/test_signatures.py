"""The text signatures of both modules' functions, as inspect and help() read
them, that they name the parameters the argument parser knows, and that the
stubs beside the modules say the same."""
import ast
import inspect
import os
import pydoc
import unittest

import support
import Vantor

installer = support.import_installer()

PLAIN = inspect.Parameter.POSITIONAL_OR_KEYWORD
ONLY = inspect.Parameter.POSITIONAL_ONLY
NONE = inspect.Parameter.empty

FILE_EDIT = ["file_path", "code_to_add", "target_line"]
BLOCKS = ["file_path", "start_markers"]

# (module, function, [(parameter, kind, default)]), in the contract's order.
SIGNATURES = [
    (Vantor, "read_data_from_file", [("file_path", ONLY, NONE)]),
    (Vantor, "process_data", [("data", ONLY, NONE)]),
    (Vantor, "Vantor_Strategy",
     [(name, PLAIN, NONE) for name in
      ["casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss",
       "number", "to_addr", "version", "liveStats"]]),
    (Vantor, "Vantor_Simulator",
     [(name, PLAIN, NONE) for name in ["base_unit", "initial_balance", "goal", "max_loss"]]),
    (Vantor, "Vantor_Percentage",
     [(name, PLAIN, NONE) for name in
      ["base_unit", "initial_balance", "goal", "max_loss", "username"]]
     + [("already_checked", PLAIN, False)]),
    (Vantor, "Vantor_Optimal_Base_Unit",
     [(name, PLAIN, NONE) for name in
      ["casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"]]),
    (installer, "add_code_after_line", [(name, PLAIN, NONE) for name in FILE_EDIT]),
    (installer, "add_code_after_two_lines", [(name, PLAIN, NONE) for name in FILE_EDIT]),
    (installer, "add_code_after_three_lines", [(name, PLAIN, NONE) for name in FILE_EDIT]),
    (installer, "delete_blocks_from_html_file", [(name, PLAIN, NONE) for name in BLOCKS]),
    (installer, "delete_blocks_from_js_file", [(name, PLAIN, NONE) for name in BLOCKS]),
]


class SignatureTest(unittest.TestCase):
    def test_all_eleven_functions_have_the_contract_signature(self):
        # Every function either module has is in the table, and nothing else.
        functions = {(module, name) for module in (Vantor, installer)
                     for name, value in vars(module).items() if inspect.isbuiltin(value)}
        self.assertEqual({(module, name) for module, name, _ in SIGNATURES}, functions)
        self.assertEqual(len(SIGNATURES), 11)
        for module, name, expected in SIGNATURES:
            with self.subTest(name):
                parameters = inspect.signature(getattr(module, name)).parameters.values()
                self.assertEqual([(p.name, p.kind, p.default) for p in parameters], expected)

    def test_help_shows_the_parameters_and_defaults(self):
        text = pydoc.render_doc(Vantor.Vantor_Percentage, renderer=pydoc.plaintext)
        self.assertIn("Vantor_Percentage(base_unit, initial_balance, goal, max_loss, username, "
                      "already_checked=False)", text)
        text = pydoc.render_doc(installer.add_code_after_two_lines, renderer=pydoc.plaintext)
        self.assertIn("add_code_after_two_lines(file_path, code_to_add, target_line)", text)

    def test_parser_knows_each_named_parameter_at_its_position(self):
        # Giving a parameter both by position and by its signature's name is
        # refused before anything runs, naming that parameter.
        for module, name, expected in SIGNATURES:
            if expected[0][1] is ONLY:
                continue
            function = getattr(module, name)
            positional = list(range(len(expected)))
            for parameter, _, _ in expected:
                with self.subTest(name, parameter=parameter):
                    with self.assertRaises(TypeError) as raised:
                        function(*positional, **{parameter: 0})
                    self.assertEqual(
                        str(raised.exception),
                        f"{name}() got multiple values for keyword argument '{parameter}'")


def stub_functions(module):
    """The stub's module docstring and {name: (signature, docstring)} of its
    functions, annotations left out; the stub is the one beside the module."""
    with open(os.path.join(support.MODULE_DIR, module.__name__ + ".pyi"), encoding="utf-8") as file:
        tree = ast.parse(file.read())
    functions = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            docstring = ast.get_docstring(node, clean=False)
            for parameter in ast.walk(node.args):
                if isinstance(parameter, ast.arg):
                    parameter.annotation = None
            node.returns, node.body = None, [ast.Pass()]
            namespace = {}
            exec(ast.unparse(node), namespace)
            functions[node.name] = (inspect.signature(namespace[node.name]), docstring)
    return ast.get_docstring(tree, clean=False), functions


class StubTest(unittest.TestCase):
    def test_each_stub_shows_the_built_signatures_and_docstrings(self):
        for module in (Vantor, installer):
            with self.subTest(module.__name__):
                module_doc, functions = stub_functions(module)
                self.assertEqual(module_doc, module.__doc__)
                built = {name: (inspect.signature(value), value.__doc__)
                         for name, value in vars(module).items() if inspect.isbuiltin(value)}
                self.assertEqual(functions, built)


if __name__ == "__main__":
    unittest.main()
