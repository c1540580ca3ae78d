// The "Conexão" tab of the settings screen: the database server the program connects to at its
// next start (settings file) and the servers of synchronised mode (settings table, written so
// that the journal does not carry them to the other servers).
#pragma once

#include "shell/ui/UAbaConfiguracao.h"

class QLineEdit;
class QSpinBox;
class TConexao;

class TfraConfigConexao : public TAbaConfiguracao
{
    Q_OBJECT
public:
    explicit TfraConfigConexao(TConexao &conexao, QWidget *parent = nullptr);

    void Carregar() override;
    // A value the settings file's scrambled form cannot hold is refused here, before any write.
    bool Validar(QString &erro, QWidget *&foco) override;
    void Gravar() override;

private:
    TConexao &m_conexao;
    QLineEdit *edtHostName = nullptr;
    QLineEdit *edtDataBase = nullptr;
    QSpinBox *edtPort = nullptr;
    QLineEdit *edtUser = nullptr;
    QLineEdit *edtPassword = nullptr;
    QSpinBox *edtQtdeServ = nullptr;
    QSpinBox *edtIdServ = nullptr;
};

// While alive, the journal and stock triggers ignore this connection's changes
// (@exec_trigger set); cleared again (NULL) when it ends, also when a write failed.
class TSemDiarioSincronizacao
{
public:
    explicit TSemDiarioSincronizacao(TConexao &conexao);
    ~TSemDiarioSincronizacao();
    TSemDiarioSincronizacao(const TSemDiarioSincronizacao &) = delete;
    TSemDiarioSincronizacao &operator=(const TSemDiarioSincronizacao &) = delete;

private:
    TConexao &m_conexao;
};
