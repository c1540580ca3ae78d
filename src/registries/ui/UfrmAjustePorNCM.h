// "Ajuste por Posição do NCM": one tax field of every product whose NCM begins with a position
// (4 to 8 digits, typed as text) set at once, each "Aplicar" one committed update.
#pragma once

#include "registries/ui/UPaginaAjuste.h"
#include "registries/ui/UPainelImpostos.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TConexao;

class TfrmAjustePorNCM : public QDialog
{
    Q_OBJECT
public:
    TfrmAjustePorNCM(QWidget *owner, TConexao &conexao);
    ~TfrmAjustePorNCM() override;

    static inline TExecutarBusca ExecutarBusca;

    // A row's "Aplicar": the position's check, the confirmation, the update and its commit.
    void Aplicar(const TPaginaAjuste &pagina, const TLinhaAjuste &linha);
    void Buscar(const TLinhaAjuste &linha);

private:
    TConexao &m_conexao;
    QLineEdit *edtPosicao;
    QTabWidget *pcImpostos;
    std::unique_ptr<TPaginaAjuste> m_entrada, m_saida;
    QPushButton *btnSair;
};
