// "Lista de Pessoas": the shared person query narrowed by a role and a kind chosen from fixed
// lists and read a page at a time, rows in their classification's text colour, the search over many columns, and the
// supplier codes of the current supplier.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <QColor>
#include <QHash>

class TComboBoxEx2;

// The buttons of the person list in the rights catalogue, under the group "Pessoas".
void RegistrarDireitosListaPessoas();

// The condition of a group and kind entry of the two lists: "(1=1)" and, for a group other
// than "Todos", its role flag = 'S', and for a kind other than " - Todos" the kind's letter
// as a literal. Built from the fixed lists only; an entry that is not in them adds nothing.
QString CondicaoPessoas(const QString &grupo, const QString &tipo);

class TlstPessoas : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstPessoas();

    void Filtrar();
    QStringList SQLBusca() const override;
    // The classification's letter colour of a row; invalid for the default colour.
    QColor CorDaLinha(int row) const;
    // "Produtos": the supplier codes of the current person when it is a supplier.
    void BitBtn1Click();

    TComboBoxEx2 *cbGrupo, *cbTipo;
    QPushButton *BitBtn1;

protected:
    void FormShow() override;

private:
    // The letter colour of each classification (the table stores 0x00BBGGRR), read with the rows.
    void LerCores();
    QHash<qint64, QString> m_coresLetra;
};
