// The load-file dialog of label scales: which file ("Produtos"), the scale maker ("TOLEDO") and
// the folder, kept in "InfoGeral"/"PastaCargaBalancas"; "Gravar" writes the maker's file of the
// active products marked for the scale and names those left out.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TCheckListBoxEx;
class TConexao;
class TRadioGroupEx;

class TfrmGerarArquivos : public QDialog
{
    Q_OBJECT
public:
    // On the data module's shared connection unless another is given (not owned).
    explicit TfrmGerarArquivos(QWidget *parent = nullptr, TConexao *conexao = nullptr);

    // The folder dialog in place of the system's (tests answer it); an empty text is a cancel.
    static inline std::function<QString(QWidget *parent, const QString &titulo)> EscolherPasta;

    void Button1Click();
    void btnImprimirClick();

    TCheckListBoxEx *clbArquivos = nullptr;
    TRadioGroupEx *rgFabricantes = nullptr;
    QLineEdit *edtCaminho = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnImprimir = nullptr;
    QPushButton *BtnSair = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TConexao &conexao() const;
    TConexao *m_conexao;
};
