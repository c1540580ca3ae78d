// The record screen of an operator's link to a sector: the operator, the sector and the person
// chosen through search dialogs, and the two authorisation switches. The link's mobile password
// and processes are not the screen's: it neither reads nor writes them.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <functional>

class QPushButton;
class TDBCheckBoxEx;
class TDBEditEx;
class TlstAuxiliar;

class TfchOperadores : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchOperadores();

    // How a search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void btnOperadorClick();
    void btnSetorClick();
    void btnPessoaClick();
    // "Selecione um Operador!" and "Selecione um Setor!" (both when both are missing).
    bool ValidarOperador();

protected:
    bool Validar() override;

private:
    // Runs a search over `sql`; on OK writes the chosen row's columns into the fields named.
    void Buscar(const QString &titulo, const QStringList &sql, const QList<std::pair<QString, QString>> &campos);

    TDBEditEx *dbeOperador, *dbeSetor, *dbePessoa;
    QPushButton *btnOperador, *btnSetor, *btnPessoa;
    TDBCheckBoxEx *cbLiberaDesconto, *cbLiberaCliente;
};
