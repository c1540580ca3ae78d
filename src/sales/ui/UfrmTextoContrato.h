// "Contrato de Vendas": the editor of the sale-contract template (the `mala_direta` row of tipo
// 1, made on opening when there is none) with the contract fields beside the text.
#pragma once

#include <QWidget>

class QPushButton;
class TConexao;
class TEditorMalaDireta;

class TfrmTextoContrato : public QWidget
{
    Q_OBJECT
public:
    // The data module's connection unless another is given (not owned).
    explicit TfrmTextoContrato(QWidget *parent = nullptr, TConexao *conexao = nullptr);
    ~TfrmTextoContrato() override;

    // Reads the contract template, making it first when there is none.
    void FormShow();
    // Writes the text and closes; on a failure its own write is undone and the editor stays.
    bool BtnOkClick();
    void BtnCancelClick();
    qint64 IdMalaDireta() const { return m_id; }

    TEditorMalaDireta *Editor = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TConexao *conexao() const;
    TConexao *m_conexao;
    qint64 m_id = 0;
    bool m_mostrado = false;
};
