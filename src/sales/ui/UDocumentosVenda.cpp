/*
 * Each function here checks its std::function binding at the moment of the call, so the binding
 * may be set or replaced at any time before. A bound one receives the caller's arguments
 * unchanged. An empty one leads to an information box under `titulo`, because calling an empty
 * std::function would throw std::bad_function_call.
 */
#include "sales/ui/UDocumentosVenda.h"

#include "core/UMensagens.h"

namespace DocumentosVenda {

namespace {

void UDocumentosVenda_Indisponivel(const QString &titulo)
{
    ShowMessageBox(QStringLiteral("Esta impressão não está disponível."), titulo, MsgFlags::Information);
}

} // namespace

void CarneBloqueto(QWidget *parent, const QString &idVenda, const QString &titulo)
{
    ImprimirCarneBloqueto ? ImprimirCarneBloqueto(parent, idVenda) : UDocumentosVenda_Indisponivel(titulo);
}

void CarneBoleto(QWidget *parent, const QString &idVenda, const QString &titulo)
{
    MostrarCarneBoleto ? MostrarCarneBoleto(parent, idVenda) : UDocumentosVenda_Indisponivel(titulo);
}

void NotaPromissoria(QWidget *parent, const TNota &nota, const TPessoaNota &emitente, const TPessoaNota &credor,
                     const QString &titulo)
{
    MostrarNotaPromissoria ? MostrarNotaPromissoria(parent, nota, emitente, credor)
                           : UDocumentosVenda_Indisponivel(titulo);
}

} // namespace DocumentosVenda
